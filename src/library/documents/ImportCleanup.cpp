#include "library/documents/ImportCleanup.h"

#include "core/CharacterClasses.h"
#include "library/documents/UnifiedIdeographs.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>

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
    // Radicals to CJK punctuation; Bopomofo to CJK strokes; enclosed and compatibility CJK; Yi.
    const bool wide = (c >= 0x2E80 && c <= 0x303E) || isKana(c) || (c >= 0x3100 && c <= 0x31EF) ||
                      (c >= 0x3200 && c <= 0x33FF) || isBmpHanIdeograph(c) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF01 && c <= 0xFF9F) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || ideographicPlanesRange.contains(c);
    return wide && QChar::script(c) != QChar::Script_Hangul;
}

char32_t firstCodePoint(QStringView text)
{
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

char32_t lastCodePoint(QStringView text)
{
    const qsizetype n = text.size();
    if (n > 1 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(n - 2), text.at(n - 1));
    return n == 0 ? 0 : text.at(n - 1).unicode();
}

// What goes between a paragraph's text and its next wrapped line.
QLatin1String lineJoint(char32_t before, char32_t after)
{
    return isWrittenWithoutSpaces(before) && isWrittenWithoutSpaces(after) ? QLatin1String() : QLatin1String(" ");
}

QStringView trimmedView(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isTrimSpace(text.at(end - 1).unicode()))
        --end;
    return text.sliced(start, end - start);
}

// Calls f with each line of text split at "\n", empty lines included.
template<typename F>
void forEachLine(QStringView text, F &&f)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            f(text.sliced(start));
            return;
        }
        f(text.sliced(start, end - start));
        start = end + 1;
    }
}

// The line with each run of two or more spaces made one, then trimmed; buffer holds it when it
// had to change.
QStringView cleanLine(QStringView line, QString &buffer)
{
    if (!line.contains(QLatin1String("  ")))
        return trimmedView(line);
    buffer.clear();
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char(' ') && i > 0 && line.at(i - 1) == QLatin1Char(' '))
            continue;
        buffer += line.at(i);
    }
    return trimmedView(buffer);
}

bool isBullet(QStringView line)
{
    // Most lines start with a word: only a marker, a digit or a single letter before "." or ")"
    // can start a bullet, so the pattern runs on those alone.
    if (line.size() < 2)
        return false;
    const QChar first = line.at(0);
    const bool marker = QStringView(u"#>*-•▪◦●").contains(first);
    const bool enumerated = (first >= QLatin1Char('0') && first <= QLatin1Char('9')) ||
                            (first.unicode() < 0x80 && first.isLetter() &&
                             (line.at(1) == QLatin1Char('.') || line.at(1) == QLatin1Char(')')));
    return (marker || enumerated) && bulletPattern().match(line).hasMatch();
}

// Writes lines as tidyLines leaves them (no blank line at the start or the end, at most one
// blank line between two lines) over the text they are read from. What is written never passes
// what has been read: each line is at most as long as it was, and each line break or run of
// blank lines becomes at most as many characters. So no second copy of the text is made.
class TidyWriter
{
public:
    explicit TidyWriter(QString &text) : m_text(text), m_data(text.data()) {}

    void line(QStringView line)
    {
        if (m_size > 0)
            put(m_blankPending ? QLatin1String("\n\n") : QLatin1String("\n"));
        m_blankPending = false;
        put(line);
    }
    void continueLine(QLatin1String joint, QStringView more)
    {
        put(joint);
        put(more);
    }
    void blankLine() { m_blankPending = m_size > 0; }
    char32_t lastCodePoint() const { return ::lastCodePoint(QStringView(m_data, m_size)); }
    QString take()
    {
        m_text.truncate(m_size);
        m_text.squeeze();
        return std::move(m_text);
    }

private:
    void put(QStringView text)
    {
        // The text may lie further on in the same buffer.
        std::memmove(static_cast<void *>(m_data + m_size), text.data(), size_t(text.size()) * sizeof(QChar));
        m_size += text.size();
    }
    void put(QLatin1String text)
    {
        for (const char c : text)
            m_data[m_size++] = QLatin1Char(c);
    }

    QString &m_text;
    QChar *m_data;
    qsizetype m_size = 0;
    bool m_blankPending = false;
};

// Line spaces after a line break that joinHyphenatedWords takes away with it.
bool isLineSpace(char16_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// joinHyphenatedWords over the text itself: only removes, so it writes behind what it reads.
void joinHyphenatedWordsInPlace(QString &text)
{
    if (!text.contains(QLatin1String("-\n")))
        return;
    QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype written = 0;
    for (qsizetype read = 0; read < size;) {
        if (data[read] == QLatin1Char('-') && read > 0 && read + 1 < size && data[read + 1] == QLatin1Char('\n') &&
            isAsciiLetter(data[read - 1].unicode())) {
            qsizetype next = read + 2;
            while (next < size && isLineSpace(data[next].unicode()))
                ++next;
            if (next < size && isAsciiLetter(data[next].unicode())) {
                read = next;
                continue;
            }
        }
        data[written++] = data[read++];
    }
    text.truncate(written);
}

// Both run over the text itself (see TidyWriter).
QString mergeLinesInPlace(QString text)
{
    TidyWriter out(text);
    QString buffer;
    bool paragraphOpen = false;
    bool atBreak = true;
    forEachLine(text, [&](QStringView rawLine) {
        const QStringView line = cleanLine(rawLine, buffer);
        if (line.isEmpty()) {
            paragraphOpen = false;
            if (!atBreak)
                out.blankLine();
            atBreak = true;
            return;
        }
        if (paragraphOpen && !isBullet(line)) {
            out.continueLine(lineJoint(out.lastCodePoint(), firstCodePoint(line)), line);
        } else {
            out.line(line);
            paragraphOpen = true;
        }
        atBreak = false;
    });
    return out.take();
}

QString tidyLinesInPlace(QString text)
{
    if (!text.contains(QLatin1Char('\n')))
        return trimImportedText(text);
    TidyWriter out(text);
    forEachLine(text, [&](QStringView line) {
        line = trimmedView(line);
        if (line.isEmpty())
            out.blankLine();
        else
            out.line(line);
    });
    return out.take();
}

// Whether the next page goes on with the paragraph a page ends with (before: the page's text,
// after: the next one's). The page must stop without closing punctuation, and the next one must
// not start with a bullet and must go on in lower case, after a comma or a dash, or between two
// characters of a script written without spaces.
bool continuesOnNextPage(QStringView before, QStringView after)
{
    static const QString closing = QStringLiteral("\"'”’»)]）」』】");
    static const QString sentenceEnds = QStringLiteral(".!?:;…。！？：；");
    static const QString goesOn = QStringLiteral(",，、-–—");
    QStringView end = before;
    while (!end.isEmpty() && closing.contains(end.back()))
        end.chop(1);
    if (end.isEmpty() || sentenceEnds.contains(end.back()))
        return false;
    const QStringView firstLine = after.left(after.indexOf(QLatin1Char('\n')));
    if (isBullet(firstLine))
        return false;
    const char32_t last = lastCodePoint(before);
    const char32_t first = firstCodePoint(after);
    return QChar::isLower(first) || goesOn.contains(end.back()) ||
           (isWrittenWithoutSpaces(last) && isWrittenWithoutSpaces(first));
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
               cjkCompatibilityIdeographsBlock.contains(u) ||
               u == QChar::highSurrogate(cjkCompatibilityIdeographsSupplementBlock.first);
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
    QString out = text;
    joinHyphenatedWordsInPlace(out);
    return out;
}

QStringList splitCleanLines(const QString &text)
{
    QStringList lines;
    QString buffer;
    forEachLine(text, [&](QStringView line) { lines.append(cleanLine(line, buffer).toString()); });
    return lines;
}

bool isBulletLine(const QString &line)
{
    return isBullet(line);
}

QString mergeLinesIntoParagraphs(const QString &text)
{
    return mergeLinesInPlace(text);
}

QString tidyLines(const QString &text)
{
    return tidyLinesInPlace(text);
}

QString cleanPlainText(QString text, const ImportCleanupOptions &options)
{
    // Each step works on the text itself: a second copy is made only where normalising changes
    // something.
    text = normalizeImportedText(text);
    if (options.joinHyphenation)
        joinHyphenatedWordsInPlace(text);
    // Merged text is tidy already.
    return options.mergeLines ? mergeLinesInPlace(std::move(text)) : tidyLinesInPlace(std::move(text));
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

    // A page break is a paragraph break unless the paragraph plainly runs on.
    QString joined;
    for (const QStringList &lines : pages) {
        QString text = lines.join(QLatin1Char('\n'));
        if (options.joinHyphenation)
            text = joinHyphenatedWords(text);
        if (options.mergeLines)
            text = mergeLinesIntoParagraphs(text);
        text = tidyLines(text);
        if (text.isEmpty())
            continue;
        if (joined.isEmpty()) {
            joined = text;
        } else if (options.mergeLines && continuesOnNextPage(joined, text)) {
            const bool hyphenated = options.joinHyphenation && joined.size() > 1 && joined.back() == QLatin1Char('-') &&
                                    isAsciiLetter(joined.at(joined.size() - 2)) && isAsciiLetter(text.front());
            if (hyphenated)
                joined.chop(1);
            else
                joined += lineJoint(lastCodePoint(joined), firstCodePoint(text));
            joined += text;
        } else {
            joined += QLatin1String("\n\n");
            joined += text;
        }
    }
    return tidyLines(joined);
}
