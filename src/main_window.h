#pragma once

#include <QWidget>

class QVBoxLayout;

// The application's one top-level window. It holds the root view; notices and dialogs are overlays of
// this window, above the navigator, so a page change never leaves them dangling.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    void setRootView(QWidget *view);
    QWidget *rootView() const { return m_rootView; }

    // The main window a widget belongs to, or null.
    static MainWindow *of(const QWidget *widget);

private:
    QVBoxLayout *m_layout;
    QWidget *m_rootView = nullptr;
};
