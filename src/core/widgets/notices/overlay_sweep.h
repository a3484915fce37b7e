#pragma once

class QWidget;

// Takes down everything a window shows above its pages: the dialogs and the full-screen views it hosts,
// its notices and bars, and the popups of its widgets (menus, lists, tips). Run where the session ends,
// so nothing of the account that was signed in stays on screen over the sign-in page.
class OverlaySweep {
public:
    // Closes and lets go of every widget that `pages`' window holds beside the branch that holds `pages`
    // (the root view), and every popup or window opened from inside it. A dialog is rejected first, so
    // whoever waits for its answer hears "no"; each one is hidden at once and deleted on the next turn.
    static void closeAll(QWidget *pages);
};
