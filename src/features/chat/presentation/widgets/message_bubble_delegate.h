#pragma once

#include "features/chat/presentation/widgets/message_row.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class BubblePictures;
class MessageListModel;

// Where the parts of one message row go, for painting and for finding what a click hit.
struct BubbleGeometry {
    QRect chip;   // the date chip; empty when none
    QRect bubble; // the bubble
    QRect quote;  // the quoted message; empty when none
    QRect text;   // a text bubble's text block (the translation and the original, when shown)
    QRect media;  // a media bubble's 280 x 200 medium
    QRect footer; // the time and the status mark
    int textWidth = 0;  // the width the texts are laid out in
    int quoteWidth = 0; // the width the quoted message is laid out in
    int height = 0;
};

// Paints the rows of the message list: date chips, text bubbles with quotes, translations and ticks,
// media bubbles with their placeholders, play button and upload ring. Plain text only. Row heights are
// kept per message, width and contents, so a long history scrolls without measuring rows again; the
// laid-out texts of the rows shown lately are kept per message and width too, so a paint, a size query
// or a mouse move lays out nothing again, and a text of any length is laid out in time in proportion to
// its length (TextLayout), its start shown with an ellipsis when it is long.
//
// Laying out a text costs its shaping (emoji sequences a great deal), so a row is measured only when the
// list asks (the rows in and near its view); the others get a height estimated from their texts'
// characters, without shaping. What an estimate needs of a text is read once, so a width change
// estimates every row again at the cost of a few sums each.
class MessageBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMediaWidth = 280;
    static constexpr int kMediaHeight = 200;

    explicit MessageBubbleDelegate(MessageListModel *model, QObject *parent = nullptr);
    ~MessageBubbleDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // An upload's percentage under its ring: the whole part of fraction x 100 and "%" (0.256 gives "25%").
    static QString percentText(double fraction);

    // The layout of a row in a view row rectangle.
    BubbleGeometry geometry(const MessageRow &row, const QRect &rowRect) const;

    // The width the bubbles may take at most (70 % of the window's width).
    void setWindowWidth(int width);
    // The width of the view's rows, which the heights are measured for.
    void setViewWidth(int width) { m_viewWidth = width; }
    // The widest a bubble may be now, which the heights follow.
    int bubbleWidth() const { return bubbleWidth(rowWidth(nullptr)); }
    // The row being dragged sideways to reply, and how far.
    void setSwipe(const QString &messageId, int offset);
    // The shimmer's phase (0 to 1) of the placeholders; where placeholders and turning rings were
    // painted since asked (empty: none), which is all that changes with the phase.
    void setShimmerPhase(double phase) { m_shimmer = phase; }
    QRegion takeShimmerRegion() const;
    void setSpinPhase(double phase) { m_spin = phase; }
    // Measures a row whose height is an estimate; gives how much its height changed (0 when it was
    // measured already). A size query never measures: it gives the measured height, else an estimate.
    int measure(const QModelIndex &index) const;
    bool isEstimated(const QModelIndex &index) const;
    // Rows measured so far, each time one had to be laid out again (tests, benchmarks).
    int measuredCount() const { return m_measures; }
    // How many times the texts of the message with this id were laid out so far; -1 when they are not
    // kept (tests).
    int textLayoutCount(const QString &messageId) const;
    // How many times the picture at this address (a picked file's too) was asked of the image loader
    // for the bubbles; -1 when the list keeps nothing of it (tests).
    int mediaAskCount(const QUrl &url) const;

signals:
    // A picture of a row arrived: the view repaints.
    void mediaArrived();

private:
    struct Height {
        int width; // the widest bubble's, which is what the height depends on
        size_t signature;
        int height;
        bool estimated;
    };
    // The parts of a row whose text is laid out, and how their sizes are had: laid out, or estimated.
    enum class Part { body, translated, mark, quote };
    using SizeOf = std::function<QSize(Part part, int width)>;
    struct RowTexts;
    // The laid-out texts of a row, made when its texts change.
    RowTexts &textsOf(const MessageRow &row) const;
    BubbleGeometry geometryWith(const MessageRow &row, const QRect &rowRect, RowTexts &texts) const;
    BubbleGeometry geometryWith(const MessageRow &row, const QRect &rowRect, const SizeOf &sizeOf) const;
    int rowWidth(const QStyleOptionViewItem *option) const;
    // The widest a bubble may be in a row of `rowWidth`.
    int bubbleWidth(int rowWidth) const;
    int estimatedHeight(const MessageRow &row, int width) const;
    void paintChip(QPainter &p, const QRect &chip, const QString &text) const;
    void paintTextBubble(QPainter &p, const MessageRow &row, const BubbleGeometry &g, const RowTexts &texts,
                         const QRectF &clip) const;
    void paintMediaBubble(QPainter &p, const MessageRow &row, const BubbleGeometry &g,
                          const RowTexts &texts) const;
    void paintQuote(QPainter &p, const QRect &box, const RowTexts &texts, int width) const;
    void paintFooter(QPainter &p, const MessageRow &row, const QRect &footer, bool onMedia) const;
    void paintShimmer(QPainter &p, const QRect &box) const;

    MessageListModel *m_model;
    int m_windowWidth = 1200;
    int m_viewWidth = 0;
    QString m_swipeId;
    int m_swipeOffset = 0;
    double m_shimmer = 0;
    double m_spin = 0;
    mutable QRegion m_shimmerRegion;
    mutable QHash<QString, Height> m_heights;
    // What the estimates of a row's texts need, read once per contents.
    struct Estimates;
    mutable QHash<QString, std::shared_ptr<Estimates>> m_estimates;
    mutable QCache<QString, RowTexts> m_texts; // by message id, its cost the characters laid out
    mutable int m_measures = 0;
    BubblePictures *m_pictures; // the media bubbles' pictures, a child
};
