#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A grid of equal cells in a fixed number of columns, each cell `ratio` times as wide as high, with the
// same gap between rows and columns. Its height follows its width, so it scrolls with the page around
// it and never by itself.
class RatioGrid : public QWidget {
    Q_OBJECT
public:
    RatioGrid(int columns, int spacing, double ratio, QWidget *parent = nullptr);

    // Adds a cell at the end; the grid owns it.
    void addCell(QWidget *cell);
    int count() const { return int(m_cells.size()); }
    QWidget *cell(int index) const { return m_cells.value(index); }
    // The geometry a cell gets at a width.
    QRect cellRect(int index, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {m_columns * 40, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    int m_columns;
    int m_spacing;
    double m_ratio;
    QList<QPointer<QWidget>> m_cells;
};
