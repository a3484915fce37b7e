#pragma once

#include "features/product/data/models/product_model.h"

#include <QColor>
#include <QWidget>
#include <qcoro/qcorotask.h>

class PhotoPager;
class QPushButton;
class ReviewDecision;
class QStackedWidget;
class ReviewAppBar;

// The review page of one pending product, pushed over the console: photos, name
// and price, the facts with the status in its colour, the description, and the
// reject and approve buttons. It shows the full record once it has been read (a
// failed read leaves the product it was opened with).
class ModeratorProductDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit ModeratorProductDetailScreen(const Product &product, QWidget *parent = nullptr);

    const Product &product() const { return m_product; }
    bool isLoading() const { return m_loading; }
    QString title() const;
    PhotoPager *pager() const { return m_pager; }
    QPushButton *approveButton() const;
    QPushButton *rejectButton() const;

    // The colour of a status word: approved green, rejected red, pending orange
    // (in any case), else white.
    static QColor _getStatusColor(const QString &status);

private:
    QCoro::Task<> _fetchFullDetails();
    void rebuild();
    QWidget *_buildPhotos(QWidget *parent);
    QWidget *_buildInfoRow(const QString &label, const QString &value, const QColor &color, QWidget *parent);
    QWidget *_buildActionButtons(QWidget *parent);

    int m_photoIndex = 0;
    Product m_product;
    bool m_loading = false;
    ReviewAppBar *m_bar;
    QStackedWidget *m_body;
    PhotoPager *m_pager = nullptr;
    ReviewDecision *m_decision;
};
