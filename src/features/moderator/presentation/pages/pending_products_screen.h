#pragma once

#include "features/moderator/presentation/pages/pending_list_screen.h"

#include <QPointer>

class RatioGrid;
struct Product;

// The console's page of products waiting for review: a grid of cards, three to
// a row, each with its two decision buttons; a card opens the product's review
// page. It loads the list each time it is made.
class PendingProductsScreen : public PendingListScreen {
    Q_OBJECT
public:
    explicit PendingProductsScreen(QWidget *parent = nullptr);

private:
    QWidget *list() override;
    void openReview(const Product &product);

    QPointer<RatioGrid> m_grid; // made with the first list, then kept by the frame
};
