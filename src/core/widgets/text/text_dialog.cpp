#include "core/widgets/text/text_dialog.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/wrap_label.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TextDialog {

namespace {
const QColor kBarrier = colorAt(Qt::black, 0.54);
const QColor kCard = QColor(0x2D, 0x3E, 0x44);
constexpr int kCardWidth = 460;
constexpr int kTextHeight = 360; // what shows of the texts before they scroll

QPushButton *textButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: ") +
                          AppColors::selectionTeal.name() +
                          QStringLiteral("; font-weight: 600; padding: 8px 14px; }"
                                         "QPushButton:hover { background: ") +
                          cssColor(AppColors::whiteAt(0.06)) + QStringLiteral("; border-radius: 8px; }"));
    return button;
}
} // namespace

OverlayDialog *open(QWidget *context, const QString &name, const QString &title, const QList<Text> &texts,
                    const QString &closeText) {
    auto *dialog = new OverlayDialog(OverlayDialog::hostFor(context), kBarrier);
    dialog->setObjectName(name + QStringLiteral("Dialog"));
    auto *box = new QFrame(dialog);
    box->setObjectName(name + QStringLiteral("Card"));
    box->setFixedWidth(kCardWidth);
    box->setStyleSheet(QStringLiteral("#") + box->objectName() + QStringLiteral(" { background: ") +
                       kCard.name() + QStringLiteral("; border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(22, 20, 22, 14);
    layout->setSpacing(12);
    auto *heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("textDialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(
        QStringLiteral("color: white; font-size: 18pt; font-weight: 600; background: transparent;"));
    layout->addWidget(heading);

    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(kTextHeight);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *column = new QWidget(scroll);
    column->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(15);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(column);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: ") + cssColor(AppColors::whiteAt(0.24)) +
                                   QStringLiteral(";"));
            lines->addWidget(divider);
        }
        auto *label = new WrapLabel(texts.at(i).text, column); // a long word breaks inside the card
        label->setObjectName(texts.at(i).objectName);
        label->setMaxShownChars(0); // the whole text: this is where it is read to its end
        label->setSelectable(true);
        label->setStyleSheet(texts.at(i).style);
        lines->addWidget(label);
    }
    scroll->setWidget(column);
    layout->addWidget(scroll);

    auto *close = textButton(closeText, name + QStringLiteral("Close"), box);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->setCard(box);
    dialog->setInitialFocus(close);
    dialog->open();
    return dialog;
}

QWidget *wholeText(WrapLabel *label, const QString &title) {
    label->setMaxShownChars(TextLayout::kMaxFreeTextChars);
    if (label->text().size() <= TextLayout::kMaxFreeTextChars)
        return label;
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("wholeTextHolder"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label);
    auto *more = textButton(t().core.wholeText, QStringLiteral("wholeTextButton"), holder);
    more->setAccessibleDescription(title);
    const QPointer<WrapLabel> source(label);
    QObject::connect(more, &QPushButton::clicked, holder, [source, title, holder] {
        if (!source)
            return;
        open(holder, QStringLiteral("wholeText"), title,
             {{source->text(), QStringLiteral("wholeTextValue"), QStringLiteral("color: white; font-size: 14pt;")}},
             t().chat.close);
    });
    column->addWidget(more, 0, Qt::AlignLeft);
    return holder;
}

} // namespace TextDialog
