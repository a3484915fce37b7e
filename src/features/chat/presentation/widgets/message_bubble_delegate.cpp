/*
 * Lays out and paints the message list's rows: an optional date chip, then either a text bubble or
 * a media bubble. A text bubble holds a quote, the body with its translation or translating mark,
 * and a footer; a media bubble holds a quote, a picture or placeholder, an upload ring and a
 * footer chip. One geometry routine serves both sizing and painting, fed either by real text
 * layouts or by cheap estimates. sizeHint can therefore answer from estimates, and measure later
 * swaps in exact heights and reports the change. Text layouts live in a cost-bounded store keyed
 * by message id, heights and estimates in maps trimmed on model reset, and pictures in a loader
 * that signals arrivals. Shimmers and spinning rings add their boxes to a region the view takes
 * for repainting.
 */
#include "features/chat/presentation/widgets/message_bubble_delegate.h"

#include "core/utils/css_color.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/looks/progress_ring.h"
#include "core/widgets/text/text_layout.h"
#include "features/chat/presentation/widgets/bubble_pictures.h"
#include "features/chat/presentation/widgets/chat_palette.h"
#include "features/chat/presentation/widgets/message_bubble_parts.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "i18n/translations.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QAbstractItemView>
#include <algorithm>
#include <cmath>

using namespace BubbleParts;

// The laid-out texts of one row: the text, its translation and the mark while it comes, and the quote.
struct MessageBubbleDelegate::RowTexts {
    // body holds the message text in the font for its translation state, translated the
    // translation, mark the translating word, and quote the replied-to text, limited to two lines.
    TextLayout body;
    TextLayout translated;
    TextLayout mark;
    TextLayout quote;
};

// What the estimates of a row's texts need, each read again only when its own text changes (whole-chat
// translation on or off changes the row, not its text).
struct MessageBubbleDelegate::Estimates {
    struct Part {
        size_t text = 0; // the text's hash
        TextEstimate estimate;
        // Rebuilds the estimate only when the new text's qHash differs from the one seen last;
        // otherwise the kept estimate is returned.
        const TextEstimate &of(const QString &value) {
            const size_t key = qHash(value);
            if (key != text) {
                text = key;
                estimate = TextEstimate(value);
            }
            return estimate;
        }
    };
    // The row's measureKey from the last reading. While it still matches, estimatedHeight does not
    // even hash the texts.
    size_t signature = 0;
    Part body;
    Part translated;
    Part quote;
};

namespace {
// The characters the kept rows may lay out together, a row's own layouts counting as some more; the
// rows painted longest ago go first.
constexpr qsizetype kKeptTextChars = 400000;
// Each row costs this much on top of its characters, so many short rows still fill the budget:
// 2000 empty rows reach the 400000 total.
constexpr qsizetype kRowCost = 200;
// The pictures the bubbles keep, in kibibytes: a few screens of bubbles on a dense screen.
constexpr int kHeldMediaKiB = 32 * 1024;
// Compile-time check that the highest cost textsOf can compute for one row stays below the store's
// total.
static_assert(3 * TextLayout::kMaxShownChars + kRowCost < kKeptTextChars);
} // namespace

// Pictures are requested at kMediaWidth by kMediaHeight and held up to 32 MiB in all. Each arrival
// is passed on as mediaArrived.
MessageBubbleDelegate::MessageBubbleDelegate(MessageListModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_texts(kKeptTextChars)
    , m_pictures(new BubblePictures(QSizeF(kMediaWidth, kMediaHeight), kHeldMediaKiB, this)) {
    connect(m_pictures, &BubblePictures::arrived, this, &MessageBubbleDelegate::mediaArrived);
    // Another conversation: what was kept of the rows that went goes too.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Trims only when either map has grown past twice the new row count plus 256. With 100
        // rows the limit is 456, so a switch between small conversations keeps their entries.
        const qsizetype rows = m_model->messageCount();
        if (m_heights.size() <= 2 * rows + 256 && m_estimates.size() <= 2 * rows + 256)
            return;
        QSet<QString> shown;
        shown.reserve(rows);
        for (int i = 0; i < rows; ++i)
            shown.insert(m_model->message(i).id);
        // Entries for messages that are not in the new model are dropped from both maps. The text
        // layouts are not touched here.
        m_heights.removeIf([&](const auto &it) { return !shown.contains(it.key()); });
        m_estimates.removeIf([&](const auto &it) { return !shown.contains(it.key()); });
    });
}

MessageBubbleDelegate::~MessageBubbleDelegate() = default;

MessageBubbleDelegate::RowTexts &MessageBubbleDelegate::textsOf(const MessageRow &row) const {
    RowTexts *texts = m_texts.object(row.id);
    if (!texts) {
        // Cost example: 300 characters of text, no translation and no quote give 300 + 0 + 0 + 200
        // = 500. Each text counts for at most kMaxShownChars.
        const qsizetype cost = qMin(row.text.size(), TextLayout::kMaxShownChars) +
                               qMin(row.translatedText.size(), TextLayout::kMaxShownChars) +
                               qMin(row.replyText.size(), TextLayout::kMaxShownChars) + kRowCost;
        texts = new RowTexts;
        m_texts.insert(row.id, texts, cost); // a row costs less than the whole cache: it stays
        texts->mark.setText(t().chat.translating);
        texts->mark.setFont(markFont());
        texts->mark.setLineHeight(lineHeight(markFont(), 1.3));
        texts->translated.setFont(translatedFont());
        texts->translated.setLineHeight(lineHeight(translatedFont(), 1.4));
        texts->quote.setFont(quoteFont());
        texts->quote.setLineHeight(lineHeight(quoteFont(), 1.3));
        texts->quote.setMaxLines(2);
    }
    // Each keeps its layout while its text and font stay the same.
    const bool underTranslation = row.translation == MessageRow::Translation::stale ||
                                  row.translation == MessageRow::Translation::done;
    const QFont &bodyFont = underTranslation ? originalFont() : textFont();
    texts->body.setText(row.text);
    texts->body.setFont(bodyFont);
    texts->body.setLineHeight(lineHeight(bodyFont, underTranslation ? 1.3 : 1.4));
    texts->translated.setText(row.translatedText);
    texts->quote.setText(row.replyText);
    // The translating word is set again on every call, so a change of t().chat.translating also
    // reaches rows already kept.
    texts->mark.setText(t().chat.translating);
    return *texts;
}

int MessageBubbleDelegate::textLayoutCount(const QString &messageId) const {
    const RowTexts *texts = m_texts.object(messageId);
    // -1 means the row has no kept layouts.
    return texts ? texts->body.layoutCount() : -1;
}

QString MessageBubbleDelegate::percentText(double fraction) {
    // Clamped to 0..1 and floored; the 1e-9 absorbs floating-point error. 0.29 × 100 is
    // 28.999999999999996, which floors to 29 only because of it. 1.5 gives "100%" and -0.2 gives
    // "0%".
    return QString::number(int(std::floor(qBound(0.0, fraction, 1.0) * 100 + 1e-9))) + QLatin1Char('%');
}

void MessageBubbleDelegate::setWindowWidth(int width) {
    m_windowWidth = width; // the heights are kept by the bubble's width, which follows
}

void MessageBubbleDelegate::setSwipe(const QString &messageId, int offset) {
    m_swipeId = messageId;
    // Only one row swipes at a time: a new id replaces the old one, and an offset of 0 puts the
    // row back in place.
    m_swipeOffset = offset;
}

QRegion MessageBubbleDelegate::takeShimmerRegion() const {
    // Hands over the boxes painted since the last call and empties the store, so each repaint
    // covers only what is still animating.
    return std::exchange(m_shimmerRegion, QRegion());
}

BubbleGeometry MessageBubbleDelegate::geometry(const MessageRow &row, const QRect &rowRect) const {
    // Geometry from the real layouts; textsOf creates them if the row has none kept.
    return geometryWith(row, rowRect, textsOf(row));
}

BubbleGeometry MessageBubbleDelegate::geometryWith(const MessageRow &row, const QRect &rowRect,
                                                   RowTexts &texts) const {
    // Adapts the kept TextLayouts to the SizeOf callback, passing each size through ceiled.
    return geometryWith(row, rowRect, [&texts](Part part, int width) {
        switch (part) {
        case Part::body:
            return ceiled(texts.body.size(width));
        case Part::translated:
            return ceiled(texts.translated.size(width));
        case Part::mark:
            return ceiled(texts.mark.size(width));
        case Part::quote:
            break;
        }
        return ceiled(texts.quote.size(width));
    });
}

// The one layout routine behind both sizing and painting. sizeOf supplies text sizes, real or
// estimated, and the rest is arithmetic on rowRect. Only rowRect's top, left, right and width
// matter, so height callers pass a rect one pixel high at 0.
BubbleGeometry MessageBubbleDelegate::geometryWith(const MessageRow &row, const QRect &rowRect,
                                                   const SizeOf &sizeOf) const {
    BubbleGeometry g;
    int y = rowRect.top();
    const int left = rowRect.left() + kSide;
    const int right = rowRect.right() - kSide;
    // The date chip is centred in the row with kChipGap above and below it. Its width is the
    // text's advance plus 24.
    if (row.dateChip) {
        const int width = QFontMetrics(chipFont()).horizontalAdvance(row.chipText) + 24;
        y += kChipGap;
        g.chip = QRect(rowRect.left() + (rowRect.width() - width) / 2, y, width, chipHeight());
        y += chipHeight() + kChipGap;
    }
    // Text is always laid out at the widest bubble's inner width, and the bubble then shrinks to
    // its content, so line breaks never depend on the content's own width.
    const int maxBubble = bubbleWidth(rowRect.width());
    const int inner = maxBubble - 2 * kPadX;
    g.textWidth = inner;
    // A text bubble's quote is laid out in the widest bubble, a medium's in the medium's width.
    g.quoteWidth = (row.isText() ? inner : kMediaWidth - 16) - 3 - 2 * kQuotePad;

    int quoteHeight = 0, quoteWidth = 0;
    // The 3 is the quote's teal bar, the same 3 pixels paintQuote draws. quoteWidth here is how
    // wide the quote box must be inside the bubble.
    if (row.hasReply) {
        const QSize size = sizeOf(Part::quote, g.quoteWidth);
        quoteHeight = size.height() + 2 * kQuotePad;
        quoteWidth = size.width() + 3 + 2 * kQuotePad;
    }

    // The offset applies only to the swiped row: own messages move left by it, others move right.
    const int swipe = row.id == m_swipeId ? m_swipeOffset : 0;
    int width = 0, height = 0;
    if (row.isText()) {
        QSize block;
        switch (row.translation) {
        case MessageRow::Translation::off:
            block = sizeOf(Part::body, inner);
            break;
        case MessageRow::Translation::pending: {
            const QSize text = sizeOf(Part::body, inner);
            const QSize mark = sizeOf(Part::mark, inner);
            // The mark sits 4 below the body, the same gap paintTextBubble leaves when drawing it.
            block = QSize(qMax(text.width(), mark.width()), text.height() + 4 + mark.height());
            break;
        }
        default: {
            const QSize translated = sizeOf(Part::translated, inner);
            const QSize original = sizeOf(Part::body, inner);
            // Stale or done: the translation on top, a 2-pixel gap, then the original, as
            // paintTextBubble draws them.
            block = QSize(qMax(translated.width(), original.width()),
                          translated.height() + 2 + original.height());
        }
        }
        // The content width is the widest of the block, the quote, the footer and 24, capped at
        // the inner width. For example, a 30-wide text over a 120-wide footer gives content 120
        // and a bubble 120 + 2·kPadX wide.
        const int content = qMin(inner, std::max({block.width(), quoteWidth, footerWidth(row), 24}));
        width = content + 2 * kPadX;
        // Top to bottom: padding, the quote and its 8-pixel gap, the text block, 4 above the
        // footer, the footer, padding.
        height = kPadY + (row.hasReply ? quoteHeight + 8 : 0) + block.height() + 4 + footerHeight() + kPadY;
        const int x = row.isMe ? right - width - swipe : left + swipe;
        g.bubble = QRect(x, y, width, height);
        int inside = y + kPadY;
        if (row.hasReply) {
            g.quote = QRect(x + kPadX, inside, content, quoteHeight);
            inside += quoteHeight + 8;
        }
        g.text = QRect(x + kPadX, inside, content, block.height());
        inside += block.height() + 4;
        g.footer = QRect(x + kPadX, inside, content, footerHeight());
    } else {
        // A media bubble is always kMediaWidth wide. A quote adds 8 above and 8 below itself, on
        // top of the picture's height.
        width = kMediaWidth;
        const int quoteBlock = row.hasReply ? 8 + quoteHeight + 8 : 0;
        height = quoteBlock + kMediaHeight;
        const int x = row.isMe ? right - width - swipe : left + swipe;
        g.bubble = QRect(x, y, width, height);
        if (row.hasReply)
            g.quote = QRect(x + 8, y + 8, width - 16, quoteHeight);
        g.media = QRect(x, y + quoteBlock, kMediaWidth, kMediaHeight);
        // The time chip sits 8 inside the picture's bottom-right corner and is 12 wider than the
        // footer text, which gives the 6 pixels on each side that paintFooter insets by.
        const int chipWidth = footerWidth(row) + 12;
        g.footer = QRect(g.media.right() - 8 - chipWidth, g.media.bottom() - 8 - mediaChipHeight(), chipWidth,
                         mediaChipHeight());
    }
    // kBelow separates rows. The height counts everything from the row's top, the chip included.
    y += height + kBelow;
    g.height = y - rowRect.top();
    return g;
}

int MessageBubbleDelegate::rowWidth(const QStyleOptionViewItem *option) const {
    // m_viewWidth, when set, overrides the option's width. With neither, rows are sized for a
    // width of 600.
    if (m_viewWidth > 0)
        return m_viewWidth;
    return option && option->rect.width() > 0 ? option->rect.width() : 600;
}

int MessageBubbleDelegate::bubbleWidth(int rowWidth) const {
    // As the row lays it out: the row less its space at both sides.
    return qMax(120, qMin(int(m_windowWidth * 0.7), rowWidth - 1 - 2 * kSide));
}

// Runs the same geometry as painting, fed by TextEstimate instead of full layouts, so rows that
// were never painted can be sized cheaply.
int MessageBubbleDelegate::estimatedHeight(const MessageRow &row, int width) const {
    const bool underTranslation = row.translation == MessageRow::Translation::stale ||
                                  row.translation == MessageRow::Translation::done;
    const QFont &bodyFont = underTranslation ? originalFont() : textFont();
    // operator[] creates an empty slot for an id not seen before, and the slot is filled just
    // below.
    std::shared_ptr<Estimates> &known = m_estimates[row.id];
    if (!known)
        known = std::make_shared<Estimates>();
    Estimates &e = *known;
    // The texts are re-read only when the row's measureKey changes. Each part is rebuilt only when
    // its own hash differs, so a new key with the same body text keeps the body's estimate.
    if (e.signature != row.measureKey) {
        e.signature = row.measureKey;
        e.body.of(row.text);
        e.translated.of(row.translatedText);
        e.quote.of(row.replyText);
    }
    const qreal bodyLine = lineHeight(bodyFont, underTranslation ? 1.3 : 1.4);
    const SizeOf sizeOf = [&](Part part, int partWidth) {
        switch (part) {
        case Part::body:
            return e.body.estimate.size(bodyFont, bodyLine, partWidth);
        case Part::translated:
            return e.translated.estimate.size(translatedFont(), lineHeight(translatedFont(), 1.4), partWidth);
        case Part::mark:
            // The translating word's estimate is built anew on each call, not kept.
            return TextEstimate(t().chat.translating).size(markFont(), lineHeight(markFont(), 1.3), partWidth);
        case Part::quote:
            break;
        }
        // The quote's estimate stops at 2 lines, as the real quote layout does.
        return e.quote.estimate.size(quoteFont(), lineHeight(quoteFont(), 1.3), partWidth, 2);
    };
    return geometryWith(row, QRect(0, 0, width, 1), sizeOf).height;
}

bool MessageBubbleDelegate::isEstimated(const QModelIndex &index) const {
    // A height counts as estimated when none is stored, when the stored one came from an estimate,
    // or when it was stored for another bubble width or measureKey. These are exactly the cases in
    // which measure recomputes.
    const MessageRow &row = m_model->rowAt(index.row());
    const auto it = m_heights.constFind(row.id);
    return it == m_heights.constEnd() || it->estimated || it->width != bubbleWidth(rowWidth(nullptr)) ||
           it->signature != row.measureKey;
}

// Replaces a row's height with the exact one from real layouts and returns how much the stored
// height changed. An estimate of 80 and a real 96 give 16. Without a usable entry the full height
// is returned. An exact entry already stored returns 0 without any layout work.
int MessageBubbleDelegate::measure(const QModelIndex &index) const {
    const MessageRow &row = m_model->rowAt(index.row());
    const int width = rowWidth(nullptr);
    const int key = bubbleWidth(width);
    const auto it = m_heights.constFind(row.id);
    const bool known = it != m_heights.constEnd() && it->width == key && it->signature == row.measureKey;
    if (known && !it->estimated)
        return 0;
    const int before = known ? it->height : -1;
    const int height = geometry(row, QRect(0, 0, width, 1)).height;
    ++m_measures;
    m_heights.insert(row.id, Height{key, row.measureKey, height, false});
    return before < 0 ? height : height - before;
}

// Answers from any height stored for this width and measureKey, exact or estimated. Otherwise it
// stores an estimate, which measure can later make exact.
QSize MessageBubbleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const MessageRow &row = m_model->rowAt(index.row());
    const int width = rowWidth(&option);
    const int key = bubbleWidth(width);
    const auto it = m_heights.constFind(row.id);
    if (it != m_heights.constEnd() && it->width == key && it->signature == row.measureKey)
        return QSize(width, it->height);
    const int height = estimatedHeight(row, width);
    m_heights.insert(row.id, Height{key, row.measureKey, height, true});
    return QSize(width, height);
}

void MessageBubbleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    // Painting lays out from real layouts inside option.rect, whatever height sizeHint gave the
    // row.
    const MessageRow &row = m_model->rowAt(index.row());
    RowTexts &texts = textsOf(row);
    const BubbleGeometry g = geometryWith(row, option.rect, texts);
    // What the view shows: the lines of a long text outside it are not painted.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // When the widget is not an item view, the clip is an empty rect.
    const QRectF clip = view ? QRectF(view->viewport()->rect()) : QRectF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (row.dateChip)
        paintChip(*painter, g.chip, row.chipText);
    if (row.id == m_swipeId && m_swipeOffset > 0) {
        // The reply mark on the side the drag uncovers.
        const int x = row.isMe ? g.bubble.right() + 12 : g.bubble.left() - 36;
        painter->drawPixmap(QRect(x, g.bubble.center().y() - 12, 24, 24),
                            MediaIcons::pixmap(QStringLiteral("reply"), 24, AppColors::selectionTeal,
                                               painter->device()->devicePixelRatioF()));
    }
    if (row.isText())
        paintTextBubble(*painter, row, g, texts, clip);
    else
        paintMediaBubble(*painter, row, g, texts);
    painter->restore();
}

void MessageBubbleDelegate::paintChip(QPainter &p, const QRect &chip, const QString &text) const {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::whiteAt(0.1));
    // Rounded ends with a radius of half the height make the chip a pill.
    p.drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
    p.setFont(chipFont());
    p.setPen(AppColors::whiteAt(0.7));
    p.drawText(chip, Qt::AlignCenter, text);
}

void MessageBubbleDelegate::paintQuote(QPainter &p, const QRect &box, const RowTexts &texts, int width) const {
    p.setPen(Qt::NoPen);
    p.setBrush(colorAt(Qt::black, 0.2));
    p.drawRoundedRect(box, 6, 6);
    p.setBrush(AppColors::selectionTeal);
    // The 3-pixel teal bar at the quote's left; the text starts after it and kQuotePad.
    p.drawRect(QRect(box.left(), box.top(), 3, box.height()));
    p.setPen(AppColors::whiteAt(0.7));
    // Drawn at the quoteWidth it was measured with, so its line breaks match the geometry.
    texts.quote.draw(&p, QPointF(box.left() + 3 + kQuotePad, box.top() + kQuotePad), width);
}

void MessageBubbleDelegate::paintFooter(QPainter &p, const MessageRow &row, const QRect &footer,
                                        bool onMedia) const {
    const QString time = row.timeText;
    const int width = footerWidth(row);
    // On media the text starts 6 in from the chip's left. In a text bubble it is right-aligned, so
    // its last pixel sits at footer.right().
    int x = onMedia ? footer.left() + 6 : footer.right() - width + 1;
    if (onMedia) {
        p.setPen(Qt::NoPen);
        p.setBrush(colorAt(Qt::black, 0.54));
        p.drawRoundedRect(footer, footer.height() / 2.0, footer.height() / 2.0);
    }
    p.setFont(timeFont());
    if (row.notSent) {
        // A not-sent label comes first, in red, and pushes the time right by its width.
        const int label = notSentWidth(row);
        p.setPen(AppColors::errorRed);
        p.drawText(QRect(x, footer.top(), label, footer.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   t().chat.notSent);
        x += label;
    }
    p.setPen(onMedia ? QColor(Qt::white) : AppColors::whiteAt(0.6));
    const int advance = QFontMetrics(timeFont()).horizontalAdvance(time);
    p.drawText(QRect(x, footer.top(), advance + 1, footer.height()), Qt::AlignVCenter | Qt::AlignLeft, time);
    x += advance;
    // Only own messages carry a status icon, 4 pixels after the time. statusIcon may replace the
    // red through the pointer. A not-sent row keeps red with the error icon.
    if (row.isMe) {
        QColor color = AppColors::errorRed;
        const QString icon = row.notSent ? QStringLiteral("error") : statusIcon(row.status, &color);
        p.drawPixmap(QRect(x + 4, footer.center().y() - 7, 14, 14),
                     MediaIcons::pixmap(icon, 14, color, p.device()->devicePixelRatioF()));
    }
}

void MessageBubbleDelegate::paintTextBubble(QPainter &p, const MessageRow &row, const BubbleGeometry &g,
                                            const RowTexts &texts, const QRectF &clip) const {
    // The inset of half the 1-pixel pen keeps the border inside g.bubble.
    const QPainterPath path = bubblePath(QRectF(g.bubble).adjusted(0.5, 0.5, -0.5, -0.5), row.isMe);
    p.setBrush(row.isMe ? AppColors::myMessageBg : AppColors::otherMessageBg);
    p.setPen(QPen(colorAt(AppColors::selectionTeal, 0.5), 1));
    p.drawPath(path);
    if (row.hasReply)
        paintQuote(p, g.quote, texts, g.quoteWidth);
    // The texts as they were measured, in the widest bubble's width (they take no more than the bubble).
    const int width = g.textWidth;
    const QPointF at = g.text.topLeft();
    switch (row.translation) {
    case MessageRow::Translation::off:
        p.setPen(Qt::white);
        texts.body.draw(&p, at, width, {}, clip);
        break;
    case MessageRow::Translation::pending: {
        p.setPen(AppColors::whiteAt(0.7));
        texts.body.draw(&p, at, width, {}, clip);
        p.setPen(ChatPalette::translating);
        // The mark's offset is the ceiled body height plus 4, the same sum geometryWith used, so
        // the mark ends inside g.text.
        texts.mark.draw(&p, at + QPointF(0, std::ceil(texts.body.size(width).height()) + 4), width);
        break;
    }
    default: {
        p.setPen(Qt::white);
        texts.translated.draw(&p, at, width, {}, clip);
        p.setPen(AppColors::whiteAt(0.5));
        // The original goes under the translation, dimmer, offset by the translation's height plus
        // 2, as in geometryWith.
        texts.body.draw(&p, at + QPointF(0, std::ceil(texts.translated.size(width).height()) + 2), width, {},
                        clip);
    }
    }
    paintFooter(p, row, g.footer, false);
}

void MessageBubbleDelegate::paintShimmer(QPainter &p, const QRect &box) const {
    // Between white at 10 % and at 20 %, sweeping across.
    QLinearGradient sweep(box.topLeft(), box.topRight());
    // m_shimmer is the sweep's phase. At 0.5 the band runs from 10 % at 0.3 up to 20 % at 0.5 and
    // back to 10 % at 0.7; near the ends the stops are clamped into 0..1.
    const double at = m_shimmer;
    sweep.setColorAt(0, AppColors::whiteAt(0.1));
    sweep.setColorAt(qBound(0.0, at - 0.2, 1.0), AppColors::whiteAt(0.1));
    sweep.setColorAt(qBound(0.0, at, 1.0), AppColors::whiteAt(0.2));
    sweep.setColorAt(qBound(0.0, at + 0.2, 1.0), AppColors::whiteAt(0.1));
    sweep.setColorAt(1, AppColors::whiteAt(0.1));
    p.fillRect(box, sweep);
    // Each shimmering box is recorded so that takeShimmerRegion can hand it out.
    m_shimmerRegion += box;
}

int MessageBubbleDelegate::mediaAskCount(const QUrl &url) const {
    return m_pictures->askCount(url);
}

void MessageBubbleDelegate::paintMediaBubble(QPainter &p, const MessageRow &row, const BubbleGeometry &g,
                                             const RowTexts &texts) const {
    // Everything below is clipped to the bubble's outline, so the picture and the quote's fill
    // take its rounded shape.
    const QPainterPath clip = bubblePath(QRectF(g.bubble), row.isMe);
    p.save();
    p.setClipPath(clip);
    if (row.hasReply) {
        // With a quote, the bubble colour shows around the quote above the picture.
        p.fillRect(g.bubble, row.isMe ? AppColors::myMessageBg : AppColors::otherMessageBg);
        paintQuote(p, g.quote, texts, g.quoteWidth);
    }
    const QRect box = g.media;
    const bool video = row.kind == QLatin1String("video");
    const bool image = row.kind == QLatin1String("image");
    auto broken = [&] {
        p.fillRect(box, colorAt(Qt::black, 0.3));
        p.drawPixmap(QRect(box.center().x() - 24, box.center().y() - 24, 48, 48),
                     MediaIcons::pixmap(QStringLiteral("broken_image"), 48, Qt::white,
                                        p.device()->devicePixelRatioF()));
    };
    if (!row.localPath.isEmpty() || (image && row.hasAddress())) {
        // The picked file of an upload on its way, or the medium's address: both through the image
        // loader, which reads, checks and decodes them on a worker. Painting never opens a file.
        const QUrl url = row.localPath.isEmpty() ? row.mediaUrl : QUrl::fromLocalFile(row.localPath);
        BubblePictures::State state = BubblePictures::State::loading;
        const QImage picture =
            m_pictures->pictureFor(url, row.localPath, p.device()->devicePixelRatioF(), &state);
        // A loaded picture is drawn, a failed one gets the broken mark, and anything still loading
        // shimmers.
        if (state == BubblePictures::State::loaded) {
            // Cropped to fill the box.
            const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            // Crop example: a 1000×500 picture in a 200×200 box scales to 400×200. The source is
            // then 500×500 starting at x 250, y 0, the centre square.
            const QRectF source((picture.width() - box.width() * picture.width() / scaled.width()) / 2,
                                (picture.height() - box.height() * picture.height() / scaled.height()) / 2,
                                box.width() * picture.width() / scaled.width(),
                                box.height() * picture.height() / scaled.height());
            p.drawImage(QRectF(box), picture, source);
        } else if (state == BubblePictures::State::failed) {
            broken();
        } else {
            paintShimmer(p, box);
        }
    } else if (video && row.hasAddress()) {
        p.fillRect(box, Qt::black); // the play button below marks it
    } else {
        // Reached without a file or a usable address, or for a kind other than image or video: a
        // shimmering placeholder.
        paintShimmer(p, box);
    }
    // The play button shows over any video that has a file or an address, a video still uploading
    // included.
    if (video && (!row.localPath.isEmpty() || row.hasAddress())) {
        const QRect button(box.center().x() - 28, box.center().y() - 28, 56, 56);
        p.setPen(Qt::NoPen);
        p.setBrush(colorAt(Qt::black, 0.26));
        p.drawEllipse(button);
        p.drawPixmap(
            button.adjusted(14, 14, -14, -14),
            MediaIcons::pixmap(QStringLiteral("play"), 28, Qt::white, p.device()->devicePixelRatioF()));
    }
    // While sending, the picture is darkened and a ring shows the model's upload fraction with the
    // percent under it. Without a fraction the ring gets -1 and turns with m_spin, so its box
    // joins the repaint region.
    if (row.status == QLatin1String("sending")) {
        p.fillRect(box, colorAt(Qt::black, 0.45));
        const std::optional<double> fraction = m_model->progressOf(row.id);
        const QRectF ring(box.center().x() - 22, box.center().y() - 30, 44, 44);
        ProgressRing::paint(p, ring, fraction ? *fraction : -1, m_spin, AppColors::selectionTeal,
                            AppColors::whiteAt(0.25), 4);
        if (fraction) {
            p.setFont(font(12, QFont::Bold));
            p.setPen(Qt::white);
            p.drawText(QRect(box.left(), int(ring.bottom()) + 6, box.width(), p.fontMetrics().height()),
                       Qt::AlignHCenter | Qt::AlignTop, percentText(*fraction));
        } else {
            m_shimmerRegion += box; // the ring turns
        }
    }
    // The footer chip is painted last, above the darkening and the ring, inside the same clip.
    paintFooter(p, row, g.footer, true);
    p.restore();
}
