#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class CustomLinearProgressIndicator;
class LoginAppBar;
class QScrollArea;
class QVBoxLayout;

// The common frame of the sign-in pages: the background picture over the whole page, the header at the
// top and, centred below it, a white card 450 wide (corner radius 16, soft shadow) with the progress bar
// on its lower edge. The card scrolls when the page is too low for it.
class AuthPageFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 450;
    static constexpr int kCardRadius = 16;

    AuthPageFrame(LoginAppBar *header, QWidget *parent = nullptr);

    LoginAppBar *header() const { return m_header; }
    // The column of the card's content.
    QVBoxLayout *cardLayout() const { return m_cardLayout; }
    QWidget *card() const { return m_card; }
    CustomLinearProgressIndicator *progressBar() const { return m_progress; }
    void setProgress(double progress);
    double progress() const;

    // Takes the keyboard focus away from whatever field in the page holds it.
    void clearFieldFocus();

    // The pages' pauses before they move on, on the interface's clock.
    static QCoro::Task<> pause(std::chrono::milliseconds duration);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LoginAppBar *m_header;
    QScrollArea *m_scroll;
    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    CustomLinearProgressIndicator *m_progress;
    std::shared_ptr<const QImage> m_background;
    QSize m_backgroundTarget; // the device pixels m_background was read for
};
