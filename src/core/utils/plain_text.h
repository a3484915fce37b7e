#pragma once

#include <QString>

// Outside text (names from the service, chat texts) for the places that pick their own format: tool tips,
// what's-this texts and any other text Qt shows as rich text when it looks like markup. There, a name
// such as `Acme<img src="...">` would be read as HTML, and an image tag makes Qt read that file. The
// result is escaped rich text that shows the text as typed ("A & B" stays "A & B"); the empty text stays
// empty, so a widget without a tip gets none.
QString plainTextTip(const QString &text);
