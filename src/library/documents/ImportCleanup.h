#pragma once
// Turns text taken out of a document into prompter-ready paragraphs: line ends, odd spaces,
// invisible characters, ligatures, hyphenation, wrapped lines, page numbers and running
// headers and footers. Pure functions; lengths are UTF-16 code units.
#include "library/documents/DocumentImportFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ImportCleanupOptions {
    bool joinHyphenation = false;
    bool mergeLines = false;
    // Read by cleanPdfPages only.
    bool stripHeadersFooters = false;
    bool stripPageNumbers = false;

    bool operator==(const ImportCleanupOptions &) const = default;
};

ImportCleanupOptions cleanupPresetFor(DocumentImportFormat format);

// Removes white space at both ends: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
QString trimImportedText(const QString &text);
QString trimImportedTextStart(const QString &text);

// Line ends become "\n"; no-break, ideographic and tab spaces one space; invisible characters go;
// ligatures are spelled out; radicals and compatibility ideographs become their unified
// ideographs (unifiedIdeographFor).
QString normalizeImportedText(const QString &text);
QString joinHyphenatedWords(const QString &text);
QStringList splitCleanLines(const QString &text);
bool isBulletLine(const QString &line);
// Joins each paragraph's lines into one: with one space, or with none where the line break falls
// between two East Asian wide characters (other than Hangul), as Chinese and Japanese are
// written without spaces. Bullet lines start new lines; paragraphs keep one empty line between.
QString mergeLinesIntoParagraphs(const QString &text);
QString tidyLines(const QString &text);
QString cleanPlainText(QString text, const ImportCleanupOptions &options);
bool isPageNumberLine(const QString &line);
QList<QStringList> removeRepeatedHeadersFooters(const QList<QStringList> &pages);
// Pages are cleaned one by one and parted by an empty line, except where a paragraph plainly
// runs on across the break (with mergeLines): the page stops without closing punctuation and the
// next goes on in lower case, after a comma or dash, or in Chinese or Japanese; there the two
// are joined as wrapped lines are (a word hyphenated at the break is joined with joinHyphenation).
QString cleanPdfPages(const QStringList &pageTexts, const ImportCleanupOptions &options);
