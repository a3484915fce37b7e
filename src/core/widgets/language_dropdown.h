#pragma once

#include "i18n/app_locale.h"

#include <QAbstractButton>
#include <QPointer>

// The language selector in the header of the sign-in pages: a light grey box with a language icon, the
// current language's flag and name, and a drop-down arrow. A click opens a menu of the four languages;
// a choice makes that language current for the rest of the run (it is not saved).
class LanguageDropdown : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMenuOffset = 44; // the menu opens this far below the selector's top
    static constexpr int kItemHeight = 48;

    explicit LanguageDropdown(QWidget *parent = nullptr);

    // The entry shown as current: the current language's, else the Uzbek one.
    AppLocale shownLocale() const;

    // Opens the menu (what a click does). The menu is a popup window; null while it is closed.
    void openMenu();
    QWidget *menu() const { return m_menu; }
    // Where the open menu's white card lies, in global coordinates; empty while it is closed.
    QRect menuCardGeometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void choose(AppLocale locale);

    QPointer<QWidget> m_menu;
};
