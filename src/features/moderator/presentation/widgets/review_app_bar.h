#pragma once

#include <QColor>
#include <QWidget>

class ElidedLabel;
class QToolButton;

// The bar over a review page: a back arrow that closes the page, and the title.
class ReviewAppBar : public QWidget {
    Q_OBJECT
public:
    ReviewAppBar(const QString &title, const QColor &ground, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QToolButton *backButton() const { return m_back; }

signals:
    void backRequested();

private:
    QToolButton *m_back;
    ElidedLabel *m_title; // one line: a long product name ends in an ellipsis
};
