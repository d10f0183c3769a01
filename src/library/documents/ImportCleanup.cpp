#include "library/documents/ImportCleanup.h"

#include "library/documents/UnifiedIdeographs.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Pattern white space as the import patterns mean it (the ECMAScript set). Qt's "\s" misses
// U+00A0, U+3000 and U+FEFF, so the class is spelled out.
#define IMPORT_SPACE_CLASS                                                                                             \
    "\\x{0009}-\\x{000D}\\x{0020}\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"                     \
    "\\x{205F}\\x{3000}\\x{FEFF}"

bool isTrimSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

const QRegularExpression &hyphenBreakPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?<=[A-Za-z])-\\n[" IMPORT_SPACE_CLASS "]*(?=[A-Za-z])"));
    return pattern;
}

const QRegularExpression &spaceRunPattern()
{
    static const QRegularExpression pattern(QStringLiteral(" {2,}"));
    return pattern;
}

const QRegularExpression &bulletPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[#>*-]|[•▪◦●]|(?:[0-9]+|[A-Za-z])[.)])[" IMPORT_SPACE_CLASS "]+"));
    return pattern;
}

const QRegularExpression &pageNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A(?:page[" IMPORT_SPACE_CLASS
                                                           "]*[0-9]+|[0-9]+|[-–—]*[" IMPORT_SPACE_CLASS
                                                           "]*[0-9]+[" IMPORT_SPACE_CLASS "]*[-–—]*)\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &spacePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[" IMPORT_SPACE_CLASS "]+"));
    return pattern;
}

const QRegularExpression &sentenceEndPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[.!?。！？]\\z"));
    return pattern;
}

// A short line without closing punctuation may be a running header or footer.
bool isHeaderFooterCandidate(const QString &line)
{
    return line.size() <= 80 && !sentenceEndPattern().match(line).hasMatch() && line.split(spacePattern()).size() <= 8;
}

// East Asian wide, fullwidth or halfwidth (Unicode's East Asian Width W, F and H), except Hangul,
// which puts spaces between words.
bool isWrittenWithoutSpaces(char32_t c)
{
    const bool wide = (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF01 && c <= 0xFF9F) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide && QChar::script(c) != QChar::Script_Hangul;
}

char32_t firstCodePoint(const QString &text)
{
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

char32_t lastCodePoint(const QString &text)
{
    const qsizetype n = text.size();
    if (n > 1 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(n - 2), text.at(n - 1));
    return n == 0 ? 0 : text.at(n - 1).unicode();
}

// What goes between a paragraph's text and its next wrapped line.
QLatin1String lineJoint(const QString &before, const QString &after)
{
    const bool spaceless =
        isWrittenWithoutSpaces(lastCodePoint(before)) && isWrittenWithoutSpaces(firstCodePoint(after));
    return spaceless ? QLatin1String() : QLatin1String(" ");
}

// More than two occurrences: on two pages a line that merely stands once near each top stays.
constexpr int repeatThreshold = 3;

} // namespace

ImportCleanupOptions cleanupPresetFor(DocumentImportFormat format)
{
    switch (format) {
    case DocumentImportFormat::txt:
    case DocumentImportFormat::docx:
        return {.joinHyphenation = true, .mergeLines = true};
    case DocumentImportFormat::markdown:
        return {};
    case DocumentImportFormat::pdf:
        return {.joinHyphenation = true, .mergeLines = true, .stripHeadersFooters = true, .stripPageNumbers = true};
    }
    return {};
}

QString trimImportedText(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isTrimSpace(text.at(end - 1).unicode()))
        --end;
    return (start == 0 && end == text.size()) ? text : text.mid(start, end - start);
}

QString trimImportedTextStart(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && isTrimSpace(text.at(start).unicode()))
        ++start;
    return start == 0 ? text : text.mid(start);
}

QString normalizeImportedText(const QString &text)
{
    // One pass: line ends, odd spaces, invisible characters, ligatures, radicals and
    // compatibility ideographs. Most text has none.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == u'\t' || u == 0x00A0 || u == 0x00AD || u == 0x3000 || (u >= 0x200B && u <= 0x200D) ||
               u == 0xFEFF || (u >= 0xFB00 && u <= 0xFB06) || (u >= 0x2E80 && u <= 0x2FDF) ||
               (u >= 0xF900 && u <= 0xFAFF) || u == 0xD87E; // U+2F800..U+2FA1F start with 0xD87E
    });
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\r':
            out += QLatin1Char('\n');
            if (i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            break;
        case u'\u00A0':
        case u'\u3000':
        case u'\t':
            out += QLatin1Char(' ');
            break;
        case u'\u200B':
        case u'\u200C':
        case u'\u200D':
        case u'\uFEFF':
        case u'\u00AD':
            break;
        case u'\uFB00':
            out += QLatin1String("ff");
            break;
        case u'\uFB01':
            out += QLatin1String("fi");
            break;
        case u'\uFB02':
            out += QLatin1String("fl");
            break;
        case u'\uFB03':
            out += QLatin1String("ffi");
            break;
        case u'\uFB04':
            out += QLatin1String("ffl");
            break;
        case u'\uFB05':
        case u'\uFB06':
            out += QLatin1String("st");
            break;
        default: {
            // A radical or compatibility ideograph looks like its unified ideograph but matches
            // nothing the user types or says: take the ideograph.
            const bool pair = QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1).unicode()) : c;
            if (const char32_t unified = unifiedIdeographFor(code)) {
                out += QString::fromUcs4(&unified, 1);
            } else {
                out += QChar(c);
                if (pair)
                    out += text.at(i + 1);
            }
            if (pair)
                ++i;
        }
        }
    }
    return out;
}

QString joinHyphenatedWords(const QString &text)
{
    if (!text.contains(QLatin1String("-\n")))
        return text;
    QString out = text;
    return out.remove(hyphenBreakPattern());
}

QStringList splitCleanLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.contains(QLatin1String("  ")))
            line.replace(spaceRunPattern(), QStringLiteral(" "));
        line = trimImportedText(line);
    }
    return lines;
}

bool isBulletLine(const QString &line)
{
    return bulletPattern().match(line).hasMatch();
}

QString mergeLinesIntoParagraphs(const QString &text)
{
    if (!text.contains(QLatin1Char('\n'))) // one line: nothing to merge
        return splitCleanLines(text).constFirst();
    const QStringList lines = splitCleanLines(text);
    QStringList output;
    QString current;
    bool atBreak = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) {
            if (!current.isEmpty()) {
                output.append(current);
                current.clear();
            }
            if (!atBreak && !output.isEmpty())
                output.append(QString());
            atBreak = true;
            continue;
        }
        QString candidate;
        if (!current.isEmpty() && !isBulletLine(line)) {
            const QString rest = trimImportedTextStart(line);
            candidate = current + lineJoint(current, rest) + rest;
        } else {
            if (!current.isEmpty())
                output.append(current);
            candidate = line;
        }
        if (i == lines.size() - 1 || lines.at(i + 1).isEmpty()) {
            output.append(candidate);
            current.clear();
        } else {
            current = candidate;
        }
        atBreak = false;
    }
    if (!current.isEmpty())
        output.append(current);
    return tidyLines(output.join(QLatin1Char('\n')));
}

QString tidyLines(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return trimImportedText(text);
    QStringList kept;
    bool pendingBreak = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = trimImportedText(rawLine);
        if (line.isEmpty()) {
            pendingBreak = !kept.isEmpty();
            continue;
        }
        if (pendingBreak)
            kept.append(QString());
        pendingBreak = false;
        kept.append(line);
    }
    return trimImportedText(kept.join(QLatin1Char('\n')));
}

QString cleanPlainText(const QString &text, const ImportCleanupOptions &options)
{
    QString out = normalizeImportedText(text);
    if (options.joinHyphenation)
        out = joinHyphenatedWords(out);
    if (options.mergeLines)
        out = mergeLinesIntoParagraphs(out);
    return tidyLines(out);
}

bool isPageNumberLine(const QString &line)
{
    return pageNumberPattern().match(line).hasMatch();
}

QList<QStringList> removeRepeatedHeadersFooters(const QList<QStringList> &pages)
{
    if (pages.size() < 2)
        return pages;
    QHash<QString, int> topCounts;
    QHash<QString, int> bottomCounts;
    for (const QStringList &page : pages) {
        QStringList filled;
        for (const QString &line : page) {
            if (!line.isEmpty())
                filled.append(line);
        }
        for (qsizetype i = 0; i < qMin<qsizetype>(2, filled.size()); ++i) {
            if (isHeaderFooterCandidate(filled.at(i)))
                ++topCounts[filled.at(i)];
        }
        for (qsizetype i = filled.size() - 1; i >= qMax<qsizetype>(0, filled.size() - 2); --i) {
            if (isHeaderFooterCandidate(filled.at(i)))
                ++bottomCounts[filled.at(i)];
        }
    }
    QSet<QString> headers;
    QSet<QString> footers;
    for (auto it = topCounts.cbegin(); it != topCounts.cend(); ++it) {
        if (it.value() >= repeatThreshold)
            headers.insert(it.key());
    }
    for (auto it = bottomCounts.cbegin(); it != bottomCounts.cend(); ++it) {
        if (it.value() >= repeatThreshold)
            footers.insert(it.key());
    }
    if (headers.isEmpty() && footers.isEmpty())
        return pages;

    QList<QStringList> rebuilt;
    rebuilt.reserve(pages.size());
    for (const QStringList &page : pages) {
        QStringList kept;
        int droppedHeaders = 0;
        for (const QString &line : page) {
            if (!line.isEmpty() && droppedHeaders < 2 && headers.contains(line)) {
                ++droppedHeaders;
                continue;
            }
            kept.append(line);
        }
        int removedFooters = 0;
        for (qsizetype i = kept.size() - 1; i >= 0 && removedFooters < 2; --i) {
            if (!kept.at(i).isEmpty() && footers.contains(kept.at(i))) {
                kept.removeAt(i);
                ++removedFooters;
            }
        }
        rebuilt.append(kept);
    }
    return rebuilt;
}

QString cleanPdfPages(const QStringList &pageTexts, const ImportCleanupOptions &options)
{
    QList<QStringList> pages;
    pages.reserve(pageTexts.size());
    for (const QString &pageText : pageTexts) {
        QStringList lines = splitCleanLines(normalizeImportedText(pageText));
        if (options.stripPageNumbers)
            lines.removeIf([](const QString &line) { return isPageNumberLine(line); });
        pages.append(lines);
    }
    if (options.stripHeadersFooters)
        pages = removeRepeatedHeadersFooters(pages);

    QStringList cleanedPages;
    for (const QStringList &lines : pages) {
        QString text = lines.join(QLatin1Char('\n'));
        if (options.joinHyphenation)
            text = joinHyphenatedWords(text);
        if (options.mergeLines)
            text = mergeLinesIntoParagraphs(text);
        text = tidyLines(text);
        if (!text.isEmpty())
            cleanedPages.append(text);
    }
    return tidyLines(cleanedPages.join(QStringLiteral("\n\n")));
}
