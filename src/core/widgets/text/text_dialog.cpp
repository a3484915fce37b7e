/*
 * Builds the selectable text dialog, and the holder that offers that dialog for a long free text.
 * open puts a title, a TextScroll and a close button into a fixed-width card on an OverlayDialog.
 * TextScroll moves no pixels when it scrolls. On each scroll, resize or layout request it places
 * every WrapLabel again, sizes it to its visible slice, and tells it through setViewTop where that
 * slice starts. wholeText uses the length of the label's text to decide whether the page gets the
 * label alone or a column with a button that opens the text in the dialog.
 */
#include "core/widgets/text/text_dialog.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/text/wrap_label.h"
#include "i18n/translations.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace TextDialog {

namespace {
const QColor kBarrier = colorAt(Qt::black, 0.54);
const QColor kCard = QColor(0x2D, 0x3E, 0x44);
// The card's fixed width. TextScroll's size hint subtracts 44 from it, which is the card layout's
// left and right margins of 22 each.
constexpr int kCardWidth = 460;
constexpr int kTextHeight = 360; // what shows of the texts before they scroll

constexpr int kTextGap = 15;     // between a text and the line under it

// The dialog's texts in one scroll, whatever their length: a text of tens of megabytes is taller than
// any widget may be, so each text is a label as high as the part of it in view, showing its text from
// where that part starts (WrapLabel::setViewTop). The scroll range is the texts' whole height, with the
// heights of what was not shaped yet estimated; the labels shape what shows and keep it in place.
class TextScroll : public QAbstractScrollArea {
public:
    explicit TextScroll(QWidget *parent)
        : QAbstractScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setSingleStep(40);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
        viewport()->setStyleSheet(QStringLiteral("background: transparent;")); // and the texts on it
    }

    // Items follow the pattern text, divider, text: each text after the first gets a divider
    // before it. A label starts at view top 0 and is placed at once.
    void addText(WrapLabel *label) {
        if (!m_items.isEmpty()) {
            auto *divider = new QFrame(viewport());
            divider->setStyleSheet(QStringLiteral("background: ") + cssColor(AppColors::whiteAt(0.24)) +
                                   QStringLiteral(";"));
            m_items.append(divider);
        }
        label->setParent(viewport());
        label->setViewTop(0);
        m_items.append(label);
        place();
    }

    // Asks for the whole height of the texts, capped at kTextHeight. For example, texts of 100 and
    // 50 with their divider total 100 + 15 + 1 + 15 + 50 = 181, so the hint is 416 by 181.
    QSize sizeHint() const override {
        const int width = kCardWidth - 44;
        return {width, qMin(kTextHeight, int(std::ceil(total(width))))};
    }

protected:
    // Nothing else positions the items, so a layout request on the area or on its viewport places
    // them again. The viewport's request is consumed here.
    bool event(QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QAbstractScrollArea::event(event);
    }
    bool viewportEvent(QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest) {
            place();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QAbstractScrollArea::resizeEvent(event);
        place();
    }
    // The scroll offsets are ignored because place reads the bar's current value.
    void scrollContentsBy(int, int) override { place(); }

private:
    qreal itemHeight(QWidget *item, int width) const {
        if (auto *label = qobject_cast<WrapLabel *>(item))
            return label->heightForWidth(width);
        return 1; // a divider
    }
    qreal total(int width) const {
        qreal height = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            height += itemHeight(m_items.at(i), width) + (i > 0 ? kTextGap : 0);
        return height;
    }

    // Each item where it is in the whole, cut to what of it shows.
    void place() {
        // setRange can move the bar and call scrollContentsBy, and setGeometry can trigger layout
        // requests; this flag stops those from re-entering place.
        if (m_placing)
            return;
        m_placing = true;
        const int width = viewport()->width();
        const int shown = viewport()->height();
        const qreal whole = total(width);
        QScrollBar *bar = verticalScrollBar();
        // The whole height is rounded up before the view is subtracted. For example, a whole of
        // 1000.4 with 360 shown gives a range of 0 to 641.
        bar->setRange(0, qMax(0, int(std::ceil(whole)) - shown));
        bar->setPageStep(shown);
        const int view = bar->value();
        qreal y = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            QWidget *item = m_items.at(i);
            if (i > 0)
                y += kTextGap;
            const qreal height = itemHeight(item, width);
            // from and to clip the item's span to the view. For an item at y 500 with height 300,
            // a view of 400 and 360 shown, from is 500, to is 760, top is 100 and high is 260.
            const qreal from = qMax<qreal>(y, view);
            const qreal to = qMin<qreal>(y + height, view + shown);
            const int top = int(std::floor(from)) - view;
            const int high = to > from ? int(std::ceil(to)) - view - top : 0;
            // Out of view: no height, still shown, so its focus and selection stay.
            item->setGeometry(0, high > 0 ? top : (from >= view + shown ? shown : 0), width, high);
            if (auto *label = qobject_cast<WrapLabel *>(item))
                label->setViewTop(high > 0 ? int(std::floor(from)) - y : 0);
            y += height;
        }
        // The size hint depends on the total height, so the card's layout has to read it again.
        updateGeometry();
        m_placing = false;
    }

    QList<QWidget *> m_items;
    bool m_placing = false;
};

// A flat teal text button with a hover shade, used for both the close button and the whole-text
// button.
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
    // The selector by object name keeps the card's background and radius from cascading to the
    // widgets inside it.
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

    auto *scroll = new TextScroll(box);
    scroll->setObjectName(name + QStringLiteral("Texts"));
    for (const Text &text : texts) {
        auto *label = new WrapLabel(text.text); // a long word breaks inside the card
        label->setObjectName(text.objectName);
        label->setMaxShownChars(0); // the whole text: this is where it is read to its end
        label->setSelectable(true);
        label->setStyleSheet(text.style);
        scroll->addText(label);
    }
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
    // A text of exactly kMaxFreeTextChars characters still gets the label alone, with no button.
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
    // If the label is deleted, the QPointer becomes null, so a later click opens nothing instead
    // of reading a deleted label.
    const QPointer<WrapLabel> source(label);
    QObject::connect(more, &QPushButton::clicked, holder, [source, title, holder] {
        if (!source)
            return;
        // The text is read from the label when the button is clicked, and the dialog opens above
        // the holder's window.
        open(holder, QStringLiteral("wholeText"), title,
             {{source->text(), QStringLiteral("wholeTextValue"), QStringLiteral("color: white; font-size: 14pt;")}},
             t().chat.close);
    });
    column->addWidget(more, 0, Qt::AlignLeft);
    return holder;
}

} // namespace TextDialog
