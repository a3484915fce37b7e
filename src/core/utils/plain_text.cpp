#include "core/utils/plain_text.h"

#include <QTextDocument>

QString plainTextTip(const QString &text) {
    // The same test the tip itself makes: what it would show as plain text needs no escaping, and keeps
    // the plain tip's look (one line per line, no wrapping of short names).
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
