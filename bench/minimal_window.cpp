// The floor of the start-up benchmark: the smallest Qt Widgets program that shows a window, built with
// the same compiler and settings as the console.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Minimal window"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1000, 800);
    window.show();
    return app.exec();
}
