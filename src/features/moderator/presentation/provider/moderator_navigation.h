#pragma once

#include "core/providers/change_notifier.h"

// The pages of the moderation console, in menu order.
enum class ModeratorMenuPage { dashboard, pendingProfiles, pendingProducts };

// A notifier holding the console's current page; it notifies when the page changes.
class ModeratorPageNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    ModeratorMenuPage value() const { return m_value; }
    void setValue(ModeratorMenuPage page);

private:
    ModeratorMenuPage m_value = ModeratorMenuPage::dashboard;
};

// The console's page for the whole run: the menu and the content area follow it. Nothing resets it, so
// a moderator who signs out and in again comes back to the page chosen last.
class ModeratorNavigation {
public:
    static ModeratorPageNotifier &currentPage();
};
