/*
 * Builds the white header of the sign-in pages once in the constructor: a fixed-size logo label,
 * the language dropdown and one action button whose colours come from the theme's primary colour.
 * A click on the button calls the callback it was given. The row layout keeps the logo at the left
 * and pushes dropdown and button to the right; the paint handler only fills the bar white.
 */
#include "core/widgets/login_app_bar.h"

#include "core/utils/app_theme.h"
#include "core/widgets/assets/image_assets.h"
#include "core/widgets/language_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

LoginAppBar::LoginAppBar(std::function<void()> onPressed, const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , m_logo(new QLabel(this))
    , m_dropdown(new LanguageDropdown(this))
    , m_button(new QPushButton(buttonText, this)) {
    setObjectName(QStringLiteral("loginAppBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_logo->setObjectName(QStringLiteral("loginAppBarLogo"));
    m_logo->setFixedSize(108, 38);
    m_logo->setPixmap(ImageAssets::fitted(QString::fromLatin1(ImageAssets::brandLogo), QSize(108, 38), 2.0));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setAccessibleName(QStringLiteral("Zarn"));

    m_button->setObjectName(QStringLiteral("loginAppBarButton"));
    m_button->setMinimumSize(223, 40);
    m_button->setCursor(Qt::PointingHandCursor);
    // Hover lightens the primary colour by 10 % and press darkens it by 15 %; keyboard focus adds
    // a dark 2-pixel rim.
    const QColor primary(AppTheme::primary);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                       " border-radius: 12px; padding: 0 24px; font-size: 16pt;"
                       " font-weight: bold; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:pressed { background-color: %3; }"
                       "QPushButton:focus { border: 2px solid #0D1B1F; }")
            .arg(primary.name(), primary.lighter(110).name(), primary.darker(115).name()));
    // The callback is moved into the lambda; an empty std::function is never called, so a bar
    // built without one shows a button that does nothing.
    connect(m_button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(16);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    // The stretch takes all spare width, so dropdown and button stay flush right however wide the
    // bar grows.
    row->addStretch(1);
    row->addWidget(m_dropdown, 0, Qt::AlignVCenter);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

void LoginAppBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The whole bar is filled white, whatever lies beneath it.
    p.fillRect(rect(), Qt::white);
}
