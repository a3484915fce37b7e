/*
 * Holds the open conversation's messages, newest first, as a flat list model and works out what
 * each row shows: its date chip and chip text, its translation state and translated text, and a
 * measure key from BubbleParts::signatureOf. setMessages replaces all rows and rebuilds the id
 * index. setTranslation and storeTranslation re-decorate rows and emit dataChanged with no roles,
 * while refreshUpload and refreshUploads name only DecorationRole. Translations are kept by
 * message id together with the text and code they were made for, so a changed text or code makes
 * them out of date.
 */
#include "features/chat/presentation/widgets/message_list_model.h"

#include "features/chat/data/models/chat_time.h"
#include "features/chat/presentation/widgets/message_bubble_parts.h"

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent) {}

int MessageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const MessageRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isText()
                   ? (row.translation == MessageRow::Translation::done ? row.translatedText : row.text)
                   : row.kind;
    case Qt::UserRole:
        return row.id;
    default:
        return {};
    }
}

const MessageRow &MessageListModel::message(int messageIndex) const {
    static const MessageRow none;
    // An index out of range gets one shared default row, so callers never index past m_rows.
    return messageIndex >= 0 && messageIndex < m_rows.size() ? m_rows[messageIndex] : none;
}

void MessageListModel::setMessages(const QList<MessageRow> &newestFirst) {
    beginResetModel();
    m_rows = newestFirst;
    m_indexById.clear();
    m_indexById.reserve(m_rows.size());
    // Walking from the oldest to the newest means a later insert overwrites an earlier one: an id
    // at rows 5 and 2 is stored as 5, then replaced by 2.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) { // a repeated id names its newest message
        decorate(i);
        m_indexById.insert(m_rows[i].id, i);
    }
    endResetModel();
}

void MessageListModel::decorate(int i) {
    decorateShown(i);
    // The key is taken after decorateShown because it depends on the chip and translation just
    // set.
    m_rows[i].measureKey = BubbleParts::signatureOf(m_rows[i]);
}

void MessageListModel::decorateShown(int i) {
    MessageRow &row = m_rows[i];
    // The chip goes above the oldest message of each local day; an older neighbour without a readable
    // time shows none.
    row.dateChip = false;
    if (row.day) {
        // The last row is the oldest message, so it always opens its day.
        if (i == m_rows.size() - 1) {
            row.dateChip = true;
        } else {
            const std::optional<QDate> older = m_rows[i + 1].day;
            // Rows[i] on Tuesday with rows[i + 1] on Monday gets a chip; both on Tuesday gets
            // none.
            row.dateChip = older && *older != *row.day;
        }
    }
    row.chipText = row.dateChip
                       ? ChatTime::dateText(*row.day, m_today.isValid() ? m_today : AppClock::today())
                       : QString();

    // Reset first, so every early return below leaves the row untranslated.
    row.translation = MessageRow::Translation::off;
    row.translatedText.clear();
    // A text message with nothing to translate shows as it is: no request is made for it.
    if (!m_translate || !row.isText() || row.text.trimmed().isEmpty())
        return;
    const auto it = m_translations.constFind(row.id);
    // No stored result, or one made for an earlier text, waits for a request.
    if (it == m_translations.constEnd() || it->text != row.text) {
        row.translation = MessageRow::Translation::pending;
        return;
    }
    if (!it->translation) { // failed: the plain text, never a false translation
        // A failure for the current code stays plain and is not asked for again (see
        // needsTranslation); a failure for another code waits for a new try.
        row.translation =
            it->code == m_code ? MessageRow::Translation::off : MessageRow::Translation::pending;
        return;
    }
    row.translatedText = *it->translation;
    // A result for another code is still kept as text, marked stale.
    row.translation = it->code == m_code ? MessageRow::Translation::done : MessageRow::Translation::stale;
}

void MessageListModel::setTranslation(bool on, const QString &code) {
    // An unchanged setting changes no row and emits nothing.
    if (on == m_translate && code == m_code)
        return;
    m_translate = on;
    m_code = code;
    for (int i = 0; i < m_rows.size(); ++i)
        decorate(i);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void MessageListModel::storeTranslation(const QString &messageId, const QString &text, const QString &code,
                                        const std::optional<QString> &translation) {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id != messageId)
            continue;
        // A result for text the row no longer has is dropped, not stored.
        if (m_rows[i].text != text)
            return; // the message changed while it was being translated
        m_translations.insert(messageId, Translated{text, code, translation});
        decorate(i);
        // Model rows and message indices differ; viewRowOf maps one to the other.
        const QModelIndex changed = index(viewRowOf(i));
        emit dataChanged(changed, changed);
        return;
    }
}

bool MessageListModel::needsTranslation(int messageIndex) const {
    if (!m_translate || messageIndex < 0 || messageIndex >= m_rows.size())
        return false;
    const MessageRow &row = m_rows[messageIndex];
    if (!row.isText() || row.text.trimmed().isEmpty())
        return false;
    const auto it = m_translations.constFind(row.id);
    // Asked for when there is no result, the text changed, or the code differs.
    return it == m_translations.constEnd() || it->text != row.text || it->code != m_code;
}

std::optional<double> MessageListModel::progressOf(const QString &messageId) const {
    return m_progress ? m_progress(messageId) : std::nullopt;
}

void MessageListModel::refreshUpload(const QString &messageId) {
    const int i = indexOf(messageId);
    if (i < 0)
        return;
    const QModelIndex changed = index(viewRowOf(i));
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

void MessageListModel::refreshUploads() {
    for (int i = 0; i < m_rows.size(); ++i) {
        // Only media still sending have a ring to repaint.
        if (m_rows[i].status == QLatin1String("sending") && m_rows[i].isMedia()) {
            const QModelIndex changed = index(viewRowOf(i));
            emit dataChanged(changed, changed, {Qt::DecorationRole});
        }
    }
}
