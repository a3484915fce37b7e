#include "core/utils/plain_text.h"

#include <QTextDocument>

QString plainTextTip(const QString &text) {
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
