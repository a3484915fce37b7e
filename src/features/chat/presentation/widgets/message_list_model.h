#pragma once

#include "features/chat/presentation/widgets/message_row.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>

// The messages of the open conversation for the list view. The chat keeps them newest first; the view
// shows them oldest at the top, so view row r holds message index (count - 1 - r). Date chips and the
// rows' translations are worked out here: a translation belongs to the message id, its text and the
// language code it was made for.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using ProgressSource = std::function<std::optional<double>(const QString &messageId)>;

    explicit MessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The messages, newest first.
    void setMessages(const QList<MessageRow> &newestFirst);
    int messageCount() const { return int(m_rows.size()); }
    // A message by its index in the chat's order (0 is the newest); an empty row for an index out of
    // range.
    const MessageRow &message(int messageIndex) const;
    // A message by view row.
    const MessageRow &rowAt(int viewRow) const { return message(messageIndexOf(viewRow)); }
    // The index of the message with this id, or -1.
    int indexOf(const QString &messageId) const { return m_indexById.value(messageId, -1); }
    int messageIndexOf(int viewRow) const { return int(m_rows.size()) - 1 - viewRow; }
    int viewRowOf(int messageIndex) const { return int(m_rows.size()) - 1 - messageIndex; }

    // Whole-chat translation into `code` (off when `on` is false).
    void setTranslation(bool on, const QString &code);
    bool isTranslating() const { return m_translate; }
    QString translationCode() const { return m_code; }
    // Stores a translation of `text` into `code` for the message; null marks a failed one (the plain
    // text is shown). Ignored when the message's text has changed meanwhile.
    void storeTranslation(const QString &messageId, const QString &text, const QString &code,
                          const std::optional<QString> &translation);
    // Whether a text row still needs a translation into the current code.
    bool needsTranslation(int messageIndex) const;

    // Upload fractions of pending messages.
    void setProgressSource(ProgressSource source) { m_progress = std::move(source); }
    std::optional<double> progressOf(const QString &messageId) const;
    // Repaints the pending uploads' rows (their fractions moved on).
    void refreshUploads();
    // Repaints the row of one message alone (an upload's fraction moved on); nothing else is worked out.
    void refreshUpload(const QString &messageId);

    // The local date of today, for the chips (tests set another).
    void setToday(const QDate &today) { m_today = today; }

private:
    struct Translated {
        QString text;
        QString code;
        std::optional<QString> translation;
    };
    // Works out the chip, the translation and the measuring key of a row.
    void decorate(int messageIndex);
    void decorateShown(int messageIndex);

    QList<MessageRow> m_rows; // newest first
    QHash<QString, int> m_indexById;
    bool m_translate = false;
    QString m_code;
    QHash<QString, Translated> m_translations; // by message id
    ProgressSource m_progress;
    QDate m_today;
};
