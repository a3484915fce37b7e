#pragma once

#include <chrono>

// The chat's waiting times, read through AppClock.
struct ChatTimings {
    std::chrono::milliseconds typingStop{3000};       // an own typing mark ends by itself after this
    std::chrono::milliseconds peerTypingExpiry{5000}; // a peer's typing mark disappears after this
    std::chrono::milliseconds floatingDateHide{1000}; // the page's floating date label hides after this
};
