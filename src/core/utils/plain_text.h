#pragma once

#include <QString>

// Outside text (names from the service, chat texts) for the places that pick their own format: tool tips,
// what's-this texts and any other text Qt shows as rich text when `Qt::mightBeRichText` says it looks like
// markup. There, a name such as `Acme<img src="...">` would be read as HTML, and an image tag makes Qt
// read that file. A text that looks like markup comes back as escaped rich text that shows it as typed
// ("A & B" stays "A & B"); any other text, the empty one included, comes back unchanged and is shown as
// plain text, as before.
QString plainTextTip(const QString &text);
