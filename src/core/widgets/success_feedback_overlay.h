#pragma once

#include <QString>
#include <chrono>

class QWidget;

// A short success dialog: a teal circle with a check mark that grows in, and the message under it, over a
// dimmed window. It closes itself after 2 s, or earlier on a click beside it. It only ever closes
// itself: a page opened meanwhile stays.
class SuccessFeedbackOverlay {
public:
    static constexpr std::chrono::milliseconds kShownFor{2000};
    static constexpr std::chrono::milliseconds kGrowFor{600};

    static void show(QWidget *context, const QString &message);

    // Speeds up (below 1) the dialog's clock; for tests.

private:
};
