#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ModeratorProvider;
class PendingPageFrame;
class RatioGrid;
struct Product;

// The console's page of products waiting for review: a grid of cards, three to
// a row, each with its two decision buttons; a card opens the product's review
// page. It loads the list each time it is made.
class PendingProductsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PendingProductsScreen(QWidget *parent = nullptr);

    PendingPageFrame *frame() const { return m_frame; }

private:
    void rebuild();
    QCoro::Task<> _handleAction(qint64 productId, QString action);
    void openReview(const Product &product);

    ModeratorProvider &m_provider;
    PendingPageFrame *m_frame;
    QPointer<RatioGrid> m_grid; // made with the first list, then kept by the frame
};
