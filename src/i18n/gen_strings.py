#!/usr/bin/env python3
"""Generate the typed string trees of the interface languages from strings.tsv.

Usage: gen_strings.py [--namespace NAME] [--allow-missing-texts] TABLE.tsv OUTPUT_DIR

Writes OUTPUT_DIR/strings_gen.h and OUTPUT_DIR/strings_gen.cpp. The table is checked first; on any fault
(a missing text, a duplicated key, a section whose number of keys differs from its #!sections count, a
parameter placeholder on a key that has no parameter, ...) nothing is written, every fault is printed with
its line and the script exits with status 1.

--allow-missing-texts lets a language other than the first leave a cell empty; that language then falls back
to the first language's text. It exists for small test tables only; the application's table never uses it.
--namespace wraps the generated code in a namespace, so a test table can be compiled next to the real one.
"""

import argparse
import os
import re
import sys

LANGUAGES = ["uz", "en", "ru", "zh"]  # column order; the first is the base language

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
while xor xor_eq
""".split())

KEY_RE = re.compile(r"^([a-z][A-Za-z0-9]*)\.([a-z][A-Za-z0-9]*)$")
NAME_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")
PLACEHOLDER_RE = re.compile(r"\$\{([^}]*)\}")


class TableError(Exception):
    pass


class Row:
    def __init__(self, line, key, section, name, texts):
        self.line = line
        self.key = key
        self.section = section
        self.name = name
        self.texts = texts  # one per language; None where the language lacks a text
        self.parameter = None


def member_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


def unescape(cell):
    """Decode \\t, \\n and \\\\; any other backslash sequence is a fault."""
    out = []
    i = 0
    while i < len(cell):
        ch = cell[i]
        if ch != "\\":
            out.append(ch)
            i += 1
            continue
        nxt = cell[i + 1] if i + 1 < len(cell) else ""
        if nxt == "t":
            out.append("\t")
        elif nxt == "n":
            out.append("\n")
        elif nxt == "\\":
            out.append("\\")
        else:
            raise ValueError("unknown escape '\\%s' (only \\t, \\n and \\\\ are allowed)" % nxt)
        i += 2
    return "".join(out)


def parse_pairs(line_no, words, what, errors):
    pairs = []
    for word in words:
        name, sep, value = word.partition("=")
        if not sep or not name or not value:
            errors.append("line %d: %s entry '%s' is not name=value" % (line_no, what, word))
            continue
        pairs.append((name, value))
    return pairs


def read_table(path, allow_missing):
    errors = []
    try:
        with open(path, encoding="utf-8", newline="") as f:
            content = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise TableError(["cannot read the table: %s" % e])

    lines = content.split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    sections = None  # list of (name, expected count) in table order
    parameters = {}  # full key -> parameter name
    lookup_only = []
    rows = []

    for index, line in enumerate(lines):
        line_no = index + 1
        if line.endswith("\r"):
            errors.append("line %d: ends with a carriage return (the table must use plain line feeds)" % line_no)
            continue
        if line.startswith("#!"):
            directive, _, rest = line[2:].partition(" ")
            words = rest.split()
            if directive == "sections":
                if sections is not None:
                    errors.append("line %d: #!sections given twice" % line_no)
                    continue
                sections = []
                for name, value in parse_pairs(line_no, words, "#!sections", errors):
                    if not NAME_RE.match(name):
                        errors.append("line %d: section name '%s' is not lower camel case" % (line_no, name))
                    elif not value.isdigit():
                        errors.append("line %d: count of section '%s' is not a number: '%s'" % (line_no, name, value))
                    elif any(name == s for s, _ in sections):
                        errors.append("line %d: section '%s' listed twice in #!sections" % (line_no, name))
                    else:
                        sections.append((name, int(value)))
            elif directive == "parameters":
                for key, param in parse_pairs(line_no, words, "#!parameters", errors):
                    if not KEY_RE.match(key) or not NAME_RE.match(param):
                        errors.append("line %d: bad parameter entry '%s=%s'" % (line_no, key, param))
                    else:
                        parameters[key] = param
            elif directive == "lookup-only":
                lookup_only.extend(words)
            else:
                errors.append("line %d: unknown directive '#!%s'" % (line_no, directive))
            continue
        if line.startswith("#") or line == "":
            continue

        cells = line.split("\t")
        key = cells[0]
        m = KEY_RE.match(key)
        if not m:
            errors.append("line %d: '%s' is not a full key of the form section.key in lower camel case" % (line_no, key))
            continue
        if len(cells) > 1 + len(LANGUAGES):
            errors.append("line %d (%s): %d columns, expected %d (a tab inside a text must be written \\t)"
                          % (line_no, key, len(cells), 1 + len(LANGUAGES)))
            continue
        texts = []
        for li, lang in enumerate(LANGUAGES):
            raw = cells[1 + li] if 1 + li < len(cells) else ""
            try:
                text = unescape(raw)
            except ValueError as e:
                errors.append("line %d (%s, %s): %s" % (line_no, key, lang, e))
                text = raw
            if text == "":
                if allow_missing and li > 0:
                    texts.append(None)
                    continue
                errors.append("line %d (%s): missing text in %s" % (line_no, key, lang))
            texts.append(text)
        rows.append(Row(line_no, key, m.group(1), m.group(2), texts))

    if sections is None:
        errors.append("the table has no #!sections line naming the sections and their number of keys")
        raise TableError(errors)

    section_names = [s for s, _ in sections]
    seen_keys = {}
    finished_sections = set()
    current = None
    counts = dict((s, 0) for s in section_names)
    for row in rows:
        if row.key in seen_keys:
            errors.append("line %d (%s): duplicated key, first given on line %d" % (row.line, row.key, seen_keys[row.key]))
            continue
        seen_keys[row.key] = row.line
        if row.section not in counts:
            errors.append("line %d (%s): section '%s' is not listed in #!sections" % (row.line, row.key, row.section))
            continue
        if row.section != current:
            if row.section in finished_sections:
                errors.append("line %d (%s): the rows of section '%s' are not together" % (row.line, row.key, row.section))
            elif current is not None and section_names.index(row.section) < section_names.index(current):
                errors.append("line %d (%s): section '%s' stands after '%s', against the order of #!sections"
                              % (row.line, row.key, row.section, current))
            if current is not None:
                finished_sections.add(current)
            current = row.section
        counts[row.section] += 1

        param = parameters.get(row.key)
        row.parameter = param
        for lang, text in zip(LANGUAGES, row.texts):
            if text is None:
                continue
            found = PLACEHOLDER_RE.findall(text)
            if param is None:
                if "${" in text:
                    errors.append("line %d (%s, %s): parameter placeholder on a key that has none" % (row.line, row.key, lang))
            elif found != [param] or text.count("${") != 1:
                errors.append("line %d (%s, %s): the text must hold the placeholder ${%s} exactly once"
                              % (row.line, row.key, lang, param))

    for name, expected in sections:
        if counts[name] != expected:
            errors.append("section '%s' has %d keys, expected %d" % (name, counts[name], expected))
    for key in parameters:
        if key not in seen_keys:
            errors.append("#!parameters names '%s', which is not in the table" % key)
    for name in lookup_only:
        if name not in counts:
            errors.append("#!lookup-only names '%s', which is not listed in #!sections" % name)

    if errors:
        raise TableError(errors)
    return sections, lookup_only, rows


def cpp_literal(text):
    """A narrow literal for QStringLiteral or the u prefix: ASCII as is, the rest as universal names."""
    out = ['"']
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif code < 0x20 or code == 0x7F:
            out.append("\\%03o" % code)
        elif code < 0x80:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append("\\u%04X" % code)
        else:
            out.append("\\U%08X" % code)
    out.append('"')
    return "".join(out)


def split_parameter(text, param):
    before, _, after = text.partition("${%s}" % param)
    return before, after


def struct_name(section):
    return "Strings" + section[0].upper() + section[1:]


def generate(sections, lookup_only, rows, namespace):
    tree_sections = [s for s, _ in sections if s not in lookup_only]
    by_section = dict((s, [r for r in rows if r.section == s]) for s, _ in sections)
    ns_open = "namespace %s {\n\n" % namespace if namespace else ""
    ns_close = "\n}  // namespace %s\n" % namespace if namespace else ""

    h = []
    h.append("// Generated by gen_strings.py from strings.tsv. Do not edit: edit the table.\n")
    h.append("#pragma once\n\n#include <QAnyStringView>\n#include <QString>\n#include <QStringView>\n\n")
    h.append(ns_open)
    h.append("struct StringTreeBuilder;\n\n")
    h.append("""// What the lookup by full key gives: nothing, a text, or a function of one parameter.
class TranslationLookup {
public:
    enum class Kind { nothing, text, function };

    TranslationLookup() = default;
    static TranslationLookup ofText(QStringView text);
    static TranslationLookup ofFunction(QStringView parameter, QStringView before, QStringView after);

    Kind kind() const { return m_kind; }
    bool isNothing() const { return m_kind == Kind::nothing; }
    bool isText() const { return m_kind == Kind::text; }
    bool isFunction() const { return m_kind == Kind::function; }
    explicit operator bool() const { return m_kind != Kind::nothing; }

    // The text of a plain key; empty otherwise.
    QString text() const;
    // The name of a function's parameter; empty otherwise.
    QString parameter() const;
    // A function's text with the value inserted; empty for nothing and for a plain text.
    QString operator()(const QString &value) const;

private:
    Kind m_kind = Kind::nothing;
    QStringView m_parameter;
    QStringView m_before;
    QStringView m_after;
};

""")
    for s in tree_sections:
        h.append("struct %s {\n" % struct_name(s))
        params = []
        for r in by_section[s]:
            if r.parameter:
                h.append("    QString %s(const QString &%s) const { return m_%s[0] + %s + m_%s[1]; }\n"
                         % (member_name(r.name), r.parameter, r.name, r.parameter, r.name))
                params.append(r)
            else:
                h.append("    QString %s;\n" % member_name(r.name))
        if params:
            h.append("\nprivate:\n    friend struct StringTreeBuilder;\n")
            for r in params:
                h.append("    QString m_%s[2];\n" % r.name)
        h.append("};\n\n")

    h.append("// The texts of one interface language; the other languages fall back to the first in the lookup.\n")
    h.append("class Translations {\npublic:\n")
    for s in tree_sections:
        h.append("    %s %s;\n" % (struct_name(s), member_name(s)))
    h.append("""
    // The language's code, such as "uz".
    QString languageCode() const;
    // The lookup by full key (such as "menu.statistics"), compared exactly: this language's text,
    // else the base language's, else nothing.
    TranslationLookup operator[](QAnyStringView fullKey) const;

private:
    friend struct StringTreeBuilder;
    Translations() = default;
    int m_language = 0;
};

""")
    h.append("inline constexpr int kStringLanguageCount = %d;\n\n" % len(LANGUAGES))
    h.append("// The tree of a language by its column: %s. Another value gives the first.\n"
             % ", ".join("%d %s" % (i, l) for i, l in enumerate(LANGUAGES)))
    h.append("// The trees are built together on the first call and live for the run.\n")
    h.append("const Translations &stringTree(int language);\n")
    h.append(ns_close)

    c = []
    c.append("// Generated by gen_strings.py from strings.tsv. Do not edit: edit the table.\n")
    c.append('#include "strings_gen.h"\n\n#include <iterator>\n\n')
    c.append(ns_open)
    c.append("""TranslationLookup TranslationLookup::ofText(QStringView text) {
    TranslationLookup r;
    r.m_kind = Kind::text;
    r.m_before = text;
    return r;
}

TranslationLookup TranslationLookup::ofFunction(QStringView parameter, QStringView before, QStringView after) {
    TranslationLookup r;
    r.m_kind = Kind::function;
    r.m_parameter = parameter;
    r.m_before = before;
    r.m_after = after;
    return r;
}

QString TranslationLookup::text() const {
    return m_kind == Kind::text ? m_before.toString() : QString();
}

QString TranslationLookup::parameter() const {
    return m_kind == Kind::function ? m_parameter.toString() : QString();
}

QString TranslationLookup::operator()(const QString &value) const {
    if (m_kind != Kind::function)
        return QString();
    return m_before.toString() + value + m_after.toString();
}

namespace {

struct FlatEntry {
    const char16_t *key;
    const char16_t *text; // the text, or a function's text before its parameter
    const char16_t *after; // a function's text after its parameter
    const char16_t *parameter; // a function's parameter; null for a plain text
};

""")
    for li, lang in enumerate(LANGUAGES):
        c.append("const FlatEntry kFlat%s[] = {\n" % lang.capitalize())
        for r in rows:
            text = r.texts[li]
            if text is None:
                continue
            if r.parameter:
                before, after = split_parameter(text, r.parameter)
                c.append("    {u%s, u%s, u%s, u%s},\n" % (cpp_literal(r.key), cpp_literal(before),
                                                          cpp_literal(after), cpp_literal(r.parameter)))
            else:
                c.append("    {u%s, u%s, nullptr, nullptr},\n" % (cpp_literal(r.key), cpp_literal(text)))
        c.append("};\n\n")
    c.append("const QStringView kLanguageCodes[] = {%s};\n\n" % ", ".join("u" + cpp_literal(l) for l in LANGUAGES))
    c.append("""template <std::size_t N>
TranslationLookup flatLookup(const FlatEntry (&table)[N], QAnyStringView fullKey) {
    for (const FlatEntry &e : table) {
        if (QAnyStringView::compare(fullKey, QStringView(e.key)) != 0)
            continue;
        if (e.parameter)
            return TranslationLookup::ofFunction(QStringView(e.parameter), QStringView(e.text), QStringView(e.after));
        return TranslationLookup::ofText(QStringView(e.text));
    }
    return TranslationLookup();
}

// The lookup of one language alone.
TranslationLookup flatMapFunction(int language, QAnyStringView fullKey) {
    switch (language) {
""")
    for li, lang in enumerate(LANGUAGES):
        c.append("    case %d:\n        return flatLookup(kFlat%s, fullKey);\n" % (li, lang.capitalize()))
    c.append("""    default:
        return TranslationLookup();
    }
}

} // namespace

QString Translations::languageCode() const {
    return kLanguageCodes[m_language].toString();
}

TranslationLookup Translations::operator[](QAnyStringView fullKey) const {
    TranslationLookup own = flatMapFunction(m_language, fullKey);
    if (own || m_language == 0)
        return own;
    return flatMapFunction(0, fullKey);
}

struct StringTreeBuilder {
""")
    for li, lang in enumerate(LANGUAGES):
        c.append("    static Translations build%s() {\n        Translations tr;\n        tr.m_language = %d;\n"
                 % (lang.capitalize(), li))
        for s in tree_sections:
            for r in by_section[s]:
                text = r.texts[li] if r.texts[li] is not None else r.texts[0]
                field = "tr.%s." % member_name(s)
                if r.parameter:
                    before, after = split_parameter(text, r.parameter)
                    c.append("        %sm_%s[0] = QStringLiteral(%s);\n" % (field, r.name, cpp_literal(before)))
                    c.append("        %sm_%s[1] = QStringLiteral(%s);\n" % (field, r.name, cpp_literal(after)))
                else:
                    c.append("        %s%s = QStringLiteral(%s);\n" % (field, member_name(r.name), cpp_literal(text)))
        c.append("        return tr;\n    }\n")
    c.append("};\n\n")
    c.append("const Translations &stringTree(int language) {\n")
    c.append("    static const Translations trees[] = {\n%s};\n"
             % "".join("        StringTreeBuilder::build%s(),\n" % l.capitalize() for l in LANGUAGES))
    c.append("    if (language < 0 || language >= int(std::size(trees)))\n        language = 0;\n")
    c.append("    return trees[language];\n}\n")
    c.append(ns_close)
    return "".join(h), "".join(c)


def write_file(path, content):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description="Generate the string trees from the string table.")
    parser.add_argument("table")
    parser.add_argument("output_dir")
    parser.add_argument("--namespace", default="")
    parser.add_argument("--allow-missing-texts", action="store_true")
    args = parser.parse_args(argv)
    if args.namespace and not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", args.namespace):
        parser.error("bad namespace name '%s'" % args.namespace)

    try:
        sections, lookup_only, rows = read_table(args.table, args.allow_missing_texts)
    except TableError as e:
        for message in e.args[0]:
            sys.stderr.write("%s: %s\n" % (args.table, message))
        sys.stderr.write("gen_strings.py: the string table has faults; nothing was generated\n")
        return 1

    header, source = generate(sections, lookup_only, rows, args.namespace)
    os.makedirs(args.output_dir, exist_ok=True)
    write_file(os.path.join(args.output_dir, "strings_gen.h"), header)
    write_file(os.path.join(args.output_dir, "strings_gen.cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
