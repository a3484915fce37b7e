#pragma once

#include <QWidget>

// A page that only names itself; it stands in for a page that is not there yet.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
};
