#pragma once

// Records with the longest values the service's records allow, for checks that a page never widens
// with its data: a word of 200 characters without a space, a time with microseconds and an offset, a
// long e-mail address. `fillWithLongValues` writes them into every text a page shows from the stand-in's
// records (after its demo data is seeded): the reference lists' names, the profiles and the pending
// profile queue, the companies, the products and the pending product queue, the conversations and their
// messages. Ids, statuses, addresses of media and the demo accounts' phone numbers stay as they are, so
// every page still loads and signs in as before.

#include <QString>

struct StandinState;

namespace LongValues {
// 200 characters, no space and no other place to break.
QString unbroken(const QString &tag = QString());
// "2026-03-18T14:30:00.123456+05:00": microseconds and an offset.
QString time();
// An e-mail address of about 110 characters.
QString email();
// 200 digits: a price as the service's text.
QString digits();
} // namespace LongValues

void fillWithLongValues(StandinState &state);
