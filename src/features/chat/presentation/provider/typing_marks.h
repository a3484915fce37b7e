#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// The peers' typing marks, one per conversation: who types there. A typing-true frame sets the mark and
// starts a timer of its own; when one of them fires while the mark still names the same sender, the mark
// goes. So a mark lasts at most the expiry after the earliest frame of a run; a false frame ends it at
// once. Timers run on AppClock.
class TypingMarks : public QObject {
    Q_OBJECT
public:
    TypingMarks(std::chrono::milliseconds expiry, std::function<void()> onChange, QObject *parent = nullptr);

    // A typing frame of the conversation; `sender` is none when the frame names nobody.
    void typing(const QString &conversationId, std::optional<qint64> sender, bool isTyping);
    // A message of `sender` arrived: that sender's mark ends.
    bool endFor(const QString &conversationId, qint64 sender);
    // Whether someone is marked as typing in the conversation.
    bool isTyping(const QString &conversationId) const;
    void clear();

private:
    std::chrono::milliseconds m_expiry;
    std::function<void()> m_onChange;
    QHash<QString, std::optional<qint64>> m_marks;
    quint64 m_epoch = 0; // raised by clear(): timers of before do nothing
};
