#pragma once

#include <QSize>
#include <QWidget>

// One column of a row whose columns share the width by stretch factors. It asks for no more width than
// its least, so the factors alone decide how wide the columns come out: a long title or a wide part in
// one column cannot pull that column wider than its share.
class FlexColumn : public QWidget {
public:
    explicit FlexColumn(QWidget *parent = nullptr)
        : QWidget(parent) {}

    QSize sizeHint() const override {
        QSize hint = QWidget::sizeHint();
        hint.setWidth(minimumSizeHint().width());
        return hint;
    }
};
