// Tool tips that carry outside text (names from the service, chat texts) show it as typed: a tip is
// rich text whenever it looks like markup, and an image tag there would make Qt read that file.

#include "core/utils/plain_text.h"
#include "core/widgets/text/elided_label.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/stats/presentation/widgets/activity_item.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "features/stats/presentation/widgets/region_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <memory>

namespace {

// What a tip reads once Qt has formatted it the way QToolTip does.
QString shownText(const QString &tip) {
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

// The widget that shows `text`, and the widget whose tip carries it.
struct TipWidget {
    std::unique_ptr<QWidget> owner;
    QWidget *tipped = nullptr;
    QString expected; // the whole text the tip must read
};

TipWidget make(const QString &kind, const QString &text) {
    TipWidget made;
    made.expected = text;
    if (kind == QLatin1String("company card")) {
        Company company;
        company.name = text;
        made.owner = std::make_unique<CompanyCard>(company);
    } else if (kind == QLatin1String("activity row")) {
        made.owner =
            std::make_unique<ActivityItem>(ActivityItem::Item{text, 3, 1}, std::nullopt, std::nullopt);
    } else if (kind == QLatin1String("region button")) {
        made.owner = std::make_unique<RegionButton>(text, false);
    } else if (kind == QLatin1String("elided label")) {
        auto label = std::make_unique<ElidedLabel>(QString());
        label->resize(40, 20);
        made.expected = text + QStringLiteral(" and a tail too long for the label");
        label->setFullText(made.expected);
        made.owner = std::move(label);
    } else if (kind == QLatin1String("reply quote")) {
        auto input = std::make_unique<ChatInput>();
        input->setReply(QStringLiteral("Ali"), text);
        made.tipped = input->findChild<QLabel *>(QStringLiteral("chatReplyPreview"));
        made.owner = std::move(input);
    }
    if (!made.tipped)
        made.tipped = made.owner.get();
    return made;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QToolTip::hideText(); }

    void helperKeepsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("image tag") << QStringLiteral("Acme<img src=\"x.png\">");
        QTest::newRow("ampersand") << QStringLiteral("A & B");
        QTest::newRow("markup and entity") << QStringLiteral("<b>Bold</b> &amp; \"quoted\"");
        QTest::newRow("plain") << QStringLiteral("Zarafshon Agro MChJ");
    }
    void helperKeepsTheText() {
        QFETCH(QString, text);
        QCOMPARE(shownText(plainTextTip(text)), text);
        // A text a tip shows as plain anyway stays as it is (and keeps the plain tip's one-line look).
        if (!Qt::mightBeRichText(text))
            QCOMPARE(plainTextTip(text), text);
        QVERIFY(plainTextTip(QString()).isEmpty()); // no tip stays no tip
    }

    void tipsShowTheTextAsTyped_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        for (const char *kind :
             {"company card", "activity row", "region button", "elided label", "reply quote"}) {
            QTest::newRow((QByteArray(kind) + ", image tag").constData())
                << QString::fromLatin1(kind) << QStringLiteral("Acme<img src=\"x.png\">");
            QTest::newRow((QByteArray(kind) + ", ampersand").constData())
                << QString::fromLatin1(kind) << QStringLiteral("A & B");
        }
    }
    void tipsShowTheTextAsTyped() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const TipWidget widget = make(kind, text);
        QVERIFY(widget.tipped);
        QCOMPARE(shownText(widget.tipped->toolTip()), widget.expected);
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
