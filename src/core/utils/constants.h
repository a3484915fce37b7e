/*
 * Declares the chat's translation target languages as a constexpr array of code and name pairs,
 * the default target, and the two lookups defined in constants.cpp. filterLanguages copies the
 * matching entries out for the language dialog's search, and languageName maps a code back to its
 * English name. Both walk the array in its order, so that order decides what the dialog lists and
 * which entry a code finds first. The size in the array's type must equal the number of entries:
 * more fail to compile, and fewer would leave trailing entries holding null pointers, which an
 * empty query would list. kDefaultTargetLanguage is a separate entry, not a reference into the
 * table, so its code has to stay one the table holds for languageName to name it.
 */
#pragma once

#include <QList>
#include <QString>
#include <array>

// One language the chat can translate messages into: the code the translation service understands and
// the language's English name, as the language dialog lists it.
struct LanguageEntry {
    // The code the translation service receives. filterLanguages matches it case-insensitively as
    // a substring, and languageName matches it exactly. Both read it through QString::fromLatin1,
    // so it must be Latin-1 text. Both members point at string literals, so entries copy without
    // owning anything and stay valid for the whole run.
    const char *code;
    // The English name that the language dialog shows and that languageName returns.
    // filterLanguages searches it too, so the query "an" finds "Albanian" as well as "Afrikaans".
    const char *name;
};

// The chat's translation target languages, in the alphabetical order of their names.
inline constexpr std::array<LanguageEntry, 104> kAllLanguages{{
    LanguageEntry{"af", "Afrikaans"},
    LanguageEntry{"sq", "Albanian"},
    LanguageEntry{"am", "Amharic"},
    LanguageEntry{"ar", "Arabic"},
    LanguageEntry{"hy", "Armenian"},
    LanguageEntry{"az", "Azerbaijani"},
    LanguageEntry{"eu", "Basque"},
    LanguageEntry{"be", "Belarusian"},
    LanguageEntry{"bn", "Bengali"},
    LanguageEntry{"bs", "Bosnian"},
    LanguageEntry{"bg", "Bulgarian"},
    LanguageEntry{"ca", "Catalan"},
    LanguageEntry{"ceb", "Cebuano"},
    LanguageEntry{"ny", "Chichewa"},
    LanguageEntry{"zh-cn", "Chinese (Simplified)"},
    LanguageEntry{"zh-tw", "Chinese (Traditional)"},
    LanguageEntry{"co", "Corsican"},
    LanguageEntry{"hr", "Croatian"},
    LanguageEntry{"cs", "Czech"},
    LanguageEntry{"da", "Danish"},
    LanguageEntry{"nl", "Dutch"},
    LanguageEntry{"en", "English"},
    LanguageEntry{"eo", "Esperanto"},
    LanguageEntry{"et", "Estonian"},
    LanguageEntry{"tl", "Filipino"},
    LanguageEntry{"fi", "Finnish"},
    LanguageEntry{"fr", "French"},
    LanguageEntry{"fy", "Frisian"},
    LanguageEntry{"gl", "Galician"},
    LanguageEntry{"ka", "Georgian"},
    LanguageEntry{"de", "German"},
    LanguageEntry{"el", "Greek"},
    LanguageEntry{"gu", "Gujarati"},
    LanguageEntry{"ht", "Haitian Creole"},
    LanguageEntry{"ha", "Hausa"},
    LanguageEntry{"haw", "Hawaiian"},
    LanguageEntry{"iw", "Hebrew"},
    LanguageEntry{"hi", "Hindi"},
    LanguageEntry{"hmn", "Hmong"},
    LanguageEntry{"hu", "Hungarian"},
    LanguageEntry{"is", "Icelandic"},
    LanguageEntry{"ig", "Igbo"},
    LanguageEntry{"id", "Indonesian"},
    LanguageEntry{"ga", "Irish"},
    LanguageEntry{"it", "Italian"},
    LanguageEntry{"ja", "Japanese"},
    LanguageEntry{"jw", "Javanese"},
    LanguageEntry{"kn", "Kannada"},
    LanguageEntry{"kk", "Kazakh"},
    LanguageEntry{"km", "Khmer"},
    LanguageEntry{"ko", "Korean"},
    LanguageEntry{"ku", "Kurdish (Kurmanji)"},
    LanguageEntry{"ky", "Kyrgyz"},
    LanguageEntry{"lo", "Lao"},
    LanguageEntry{"la", "Latin"},
    LanguageEntry{"lv", "Latvian"},
    LanguageEntry{"lt", "Lithuanian"},
    LanguageEntry{"lb", "Luxembourgish"},
    LanguageEntry{"mk", "Macedonian"},
    LanguageEntry{"mg", "Malagasy"},
    LanguageEntry{"ms", "Malay"},
    LanguageEntry{"ml", "Malayalam"},
    LanguageEntry{"mt", "Maltese"},
    LanguageEntry{"mi", "Maori"},
    LanguageEntry{"mr", "Marathi"},
    LanguageEntry{"mn", "Mongolian"},
    LanguageEntry{"my", "Myanmar (Burmese)"},
    LanguageEntry{"ne", "Nepali"},
    LanguageEntry{"no", "Norwegian"},
    LanguageEntry{"ps", "Pashto"},
    LanguageEntry{"fa", "Persian"},
    LanguageEntry{"pl", "Polish"},
    LanguageEntry{"pt", "Portuguese"},
    LanguageEntry{"pa", "Punjabi"},
    LanguageEntry{"ro", "Romanian"},
    LanguageEntry{"ru", "Russian"},
    LanguageEntry{"sm", "Samoan"},
    LanguageEntry{"gd", "Scots Gaelic"},
    LanguageEntry{"sr", "Serbian"},
    LanguageEntry{"st", "Sesotho"},
    LanguageEntry{"sn", "Shona"},
    LanguageEntry{"sd", "Sindhi"},
    LanguageEntry{"si", "Sinhala"},
    LanguageEntry{"sk", "Slovak"},
    LanguageEntry{"sl", "Slovenian"},
    LanguageEntry{"so", "Somali"},
    LanguageEntry{"es", "Spanish"},
    LanguageEntry{"su", "Sundanese"},
    LanguageEntry{"sw", "Swahili"},
    LanguageEntry{"sv", "Swedish"},
    LanguageEntry{"tg", "Tajik"},
    LanguageEntry{"ta", "Tamil"},
    LanguageEntry{"te", "Telugu"},
    LanguageEntry{"th", "Thai"},
    LanguageEntry{"tr", "Turkish"},
    LanguageEntry{"uk", "Ukrainian"},
    LanguageEntry{"ur", "Urdu"},
    LanguageEntry{"uz", "Uzbek"},
    LanguageEntry{"vi", "Vietnamese"},
    LanguageEntry{"cy", "Welsh"},
    LanguageEntry{"xh", "Xhosa"},
    LanguageEntry{"yi", "Yiddish"},
    LanguageEntry{"yo", "Yoruba"},
    LanguageEntry{"zu", "Zulu"},
}};

// The chat's default translation target.
inline constexpr LanguageEntry kDefaultTargetLanguage{"ru", "Russian"};

// The languages whose name or code contains `query` (case ignored, blanks at both ends dropped), in
// table order; all of them for an empty query.
QList<LanguageEntry> filterLanguages(const QString &query);

// The English name of a code of the table, or an empty text.
QString languageName(const QString &code);
