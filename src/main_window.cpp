#include "main_window.h"

#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void MainWindow::setRootView(QWidget *view) {
    if (m_rootView)
        m_rootView->deleteLater();
    m_rootView = view;
    m_layout->addWidget(view);
}

MainWindow *MainWindow::of(const QWidget *widget) {
    return widget ? qobject_cast<MainWindow *>(widget->window()) : nullptr;
}
