#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct Message;

// One message as the list paints it: what the bubble shows, taken from the chat's message record by the
// page. Texts are plain texts, painted as they are.
struct MessageRow {
    enum class Translation { off, pending, stale, done };

    QString id;
    bool isMe = false;
    QString kind = QStringLiteral("text"); // "text", "image", "video", "audio", "document"
    QString text;                          // the content, empty when none
    QString status = QStringLiteral("sent");
    bool notSent = false; // the console's own message that never reached the service
    std::optional<QDate> day; // the local day; none when the message has no readable time
    QString timeText;         // "HH:mm", empty when none

    bool hasReply = false;
    QString replyText; // the quoted message's content, or its kind's label

    QString localPath; // a pending upload's own file
    QUrl mediaUrl;     // the complete address of the medium, empty when none

    // Filled in by the model.
    bool dateChip = false;
    QString chipText;
    Translation translation = Translation::off;
    QString translatedText;
    size_t measureKey = 0; // what the bubble's height depends on, hashed

    // Whether the bubble of `other` looks the same: every field the page fills in is compared.
    bool showsSameAs(const MessageRow &other) const {
        return id == other.id && isMe == other.isMe && kind == other.kind && text == other.text &&
               status == other.status && day == other.day && timeText == other.timeText &&
               hasReply == other.hasReply && replyText == other.replyText && localPath == other.localPath &&
               mediaUrl == other.mediaUrl;
    }

    bool isText() const { return kind == QLatin1String("text"); }
    bool isMedia() const { return !isText(); }
    bool hasAddress() const { return !mediaUrl.isEmpty(); }
};

// A message as the list shows it. Only the console's own pending drafts are shown from a local file; a
// medium's address is completed against the service's base address `base`.
MessageRow rowFromMessage(const Message &message, const QUrl &base);
// The label of a message without text, by its kind: photo, video, audio, document, file.
QString kindLabel(const QString &kind);
// What a quote or the reply banner shows of a message: its text, else its kind's label.
QString quotedText(const Message &message);

// The media rules of the chat.
namespace ChatMedia {
// The complete address of a message's medium: a path gets the service's base address in front with
// exactly one "/" between them; an address that already is http or https stays. Anything else (another
// scheme, a host-changing suffix) gives an empty address.
QUrl completeAddress(const QString &fileUrl, const QUrl &base);
// "video" for the extensions mp4, mov, avi and mkv in any case; "image" for every other file.
QString kindOfFile(const QString &fileName);
// The extensions kindOfFile() takes for videos, lower case, without the dot.
QStringList videoExtensions();
// The name filters of the attach dialog: first the pictures the pages take and the videos above,
// together, in lower and upper case (some desktops' dialogs match case-sensitively); then every file,
// which kindOfFile() names as it does any other.
QString pickFilter();
} // namespace ChatMedia
