/*
 * Turns a chat message record into the row the list paints, and holds the chat's media rules.
 * rowFromMessage copies the record's fields and quotes a reply through quotedText, which falls
 * back to kindLabel. It then picks the medium's address: the draft's local file first, else the
 * service's address completed by completeAddress against the base. kindOfFile and pickFilter share
 * videoExtensions, so the attach dialog's first filter offers exactly the videos kindOfFile names
 * "video", next to the picker's image extensions.
 */
#include "features/chat/presentation/widgets/message_row.h"

#include "core/services/file_picker.h"
#include "features/chat/data/models/chat_time.h"
#include "features/chat/data/models/message.h"
#include "i18n/translations.h"

// Only the fields the page owns are set here; the chip, translation and measuring key keep their
// defaults for the model to fill in.
MessageRow rowFromMessage(const Message &message, const QUrl &base) {
    MessageRow row;
    row.id = message.id;
    row.isMe = message.isMe;
    row.kind = message.messageType;
    // A missing content becomes the empty string, so a row never tells absent text from empty
    // text.
    row.text = message.content.value_or(QString());
    row.status = message.status;
    row.notSent = message.isNotSent();
    row.day = ChatTime::localDay(message.createdAt);
    row.timeText = ChatTime::timeText(message.createdAt);
    // replyTo is read only when present; a quoted message with no text gives its kind's label,
    // e.g. an "image" without content quotes as the photo label.
    if (message.replyTo) {
        row.hasReply = true;
        row.replyText = quotedText(*message.replyTo);
    }
    // A local file is shown only for the console's own draft that is still on its way, and it is the
    // file the user picked: nothing the service says (a history, a frame, an upload's reply) names one.
    row.localPath = message.localPath();
    // A local path wins over the service's address, so a draft still uploading shows its own file
    // even if the record carries a fileUrl; a present but empty fileUrl leaves mediaUrl empty and
    // hasAddress() false.
    if (!row.localPath.isEmpty())
        row.mediaUrl = QUrl::fromLocalFile(row.localPath);
    else if (message.fileUrl && !message.fileUrl->isEmpty())
        row.mediaUrl = ChatMedia::completeAddress(*message.fileUrl, base);
    return row;
}

// Any kind not among the four, "text" included, falls back to the generic file label.
QString kindLabel(const QString &kind) {
    if (kind == QLatin1String("image"))
        return t().chat.photo;
    if (kind == QLatin1String("video"))
        return t().chat.video;
    if (kind == QLatin1String("audio"))
        return t().chat.audio;
    if (kind == QLatin1String("document"))
        return t().chat.document;
    return t().chat.file;
}

QString quotedText(const Message &message) {
    const QString content = message.content.value_or(QString());
    return content.isEmpty() ? kindLabel(message.messageType) : content;
}

namespace ChatMedia {

QUrl completeAddress(const QString &fileUrl, const QUrl &base) {
    // Surrounding whitespace is dropped first, so an address of spaces alone counts as empty.
    const QString address = fileUrl.trimmed();
    if (address.isEmpty())
        return {};
    QUrl url;
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url = QUrl(address, QUrl::StrictMode);
    } else if (address.startsWith(QLatin1String("http"), Qt::CaseInsensitive) &&
               address.contains(QLatin1Char(':'))) {
        return {}; // "httpx:..." and the like: another scheme, not a path
    } else {
        QString root = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        QString path = address;
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        url = QUrl(root + QLatin1Char('/') + path, QUrl::StrictMode);
        // The joined address must stay on the service's own host.
        if (url.host() != base.host() || url.port() != base.port() || url.scheme() != base.scheme())
            return {};
    }
    // The scheme, validity and host test covers both branches; a base without a host also ends
    // here with an empty address.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

QString kindOfFile(const QString &fileName) {
    // The last dot decides, so "clip.backup.MP4" is a video; a name without a dot is an image.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("image");
    const QString extension = fileName.mid(dot + 1).toLower();
    return videoExtensions().contains(extension) ? QStringLiteral("video") : QStringLiteral("image");
}

QStringList videoExtensions() {
    return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("mkv")};
}

QString pickFilter() {
    QStringList patterns;
    // Each extension is listed in lower and upper case, so "mp4" gives "*.mp4 *.MP4"; mixed case
    // such as "Mp4" is not listed.
    for (const QString &extension : FilePicker::imageExtensions() + videoExtensions())
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    // The two filters are joined by ";;", the Qt file dialog's separator: the combined photo and
    // video filter first, then the picker's all-files one.
    return t().chat.photo + QStringLiteral(" / ") + t().chat.video + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QStringLiteral(");;") + FilePicker::allFilesFilter();
}

} // namespace ChatMedia
