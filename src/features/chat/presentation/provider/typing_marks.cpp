/*
 * Keeps one mark per conversation and calls onChange whenever typing() sets, removes or expires
 * one. Expiry timers capture the epoch and the sender, so a timer older than clear(), or older
 * than a mark now naming another sender, does nothing.
 */
#include "features/chat/presentation/provider/typing_marks.h"

#include "core/utils/app_clock.h"

TypingMarks::TypingMarks(std::chrono::milliseconds expiry, std::function<void()> onChange, QObject *parent)
    : QObject(parent)
    , m_expiry(expiry)
    , m_onChange(std::move(onChange)) {}

void TypingMarks::typing(const QString &conversationId, std::optional<qint64> sender, bool isTyping) {
    // A false frame notifies even when there was no mark to remove.
    if (!isTyping) {
        m_marks.remove(conversationId);
        m_onChange();
        return;
    }
    m_marks.insert(conversationId, sender);
    m_onChange();
    const quint64 epoch = m_epoch;
    AppClock::singleShot(m_expiry, this, [this, conversationId, sender, epoch] {
        if (epoch != m_epoch)
            return;
        const auto it = m_marks.constFind(conversationId);
        // If the mark was set again for another sender, it outlives this timer and waits for its
        // own.
        if (it != m_marks.constEnd() && *it == sender) {
            m_marks.erase(it);
            m_onChange();
        }
    });
}

bool TypingMarks::endFor(const QString &conversationId, qint64 sender) {
    const auto it = m_marks.constFind(conversationId);
    if (it == m_marks.constEnd() || *it != sender)
        return false;
    m_marks.erase(it);
    return true;
}

bool TypingMarks::isTyping(const QString &conversationId) const {
    const auto it = m_marks.constFind(conversationId);
    // A mark stored with no sender is kept but does not count as typing.
    return it != m_marks.constEnd() && it->has_value();
}

void TypingMarks::clear() {
    // Raising the epoch disarms every pending timer; clear() does not call onChange.
    ++m_epoch;
    m_marks.clear();
}
