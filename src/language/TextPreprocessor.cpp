/*
 * Cleans raw script text, splits it into words and records where each word sits in the cleaned
 * text. Line endings and soft hyphens are dealt with first, then the text is cut into lines once;
 * the display text and the blank-line counts both come from that one list, so their line numbers
 * agree. Words are searched for in the display text, so their offsets are UTF-16 positions there
 * and not in the raw input. Validation comes last and throws before a result is returned.
 */
#include "language/TextPreprocessor.h"

#include "language/ParagraphBreaks.h"
#include "language/TextRules.h"

ScriptWordValidationError::ScriptWordValidationError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString normalizeLineEndings(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            result.append(QLatin1Char('\n'));
            // A CR LF pair must give one break, or each such line end would add a blank line.
            // "a\r\nb" becomes "a\nb", while "a\r\rb" keeps two breaks.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            result.append(c);
        }
    }
    return result;
}

QString removeSoftHyphens(const QString &text)
{
    if (!text.contains(QChar(0x00AD)))
        return text;
    QString result = text;
    result.remove(QChar(0x00AD));
    return result;
}

// Blankness is judged on the untrimmed line and stored, because a line of ordinary spaces is blank
// yet keeps its text. Empty input gives one blank line, since split returns a single empty piece.
QList<LineInfo> buildLineInfos(const QString &text)
{
    QList<LineInfo> infos;
    const QStringList lines = text.split(QLatin1Char('\n'));
    infos.reserve(lines.size());
    for (const QString &line : lines) {
        qsizetype start = 0;
        qsizetype end = line.size();
        bool blank = true;
        for (QChar c : line) {
            if (!isLineWhiteSpace(c.unicode())) {
                blank = false;
                break;
            }
        }
        // Edge white space goes, but indentation by ordinary spaces stays.
        auto trimmable = [](QChar c) { return c != QLatin1Char(' ') && isLineWhiteSpace(c.unicode()); };
        // Trimming stops at the first ordinary space, so a tab behind one stays: "\t  a\t" becomes
        // "  a", but " \ta" is unchanged.
        while (start < end && trimmable(line.at(start)))
            ++start;
        while (end > start && trimmable(line.at(end - 1)))
            --end;
        infos.append(LineInfo{line.mid(start, end - start), blank});
    }
    return infos;
}

QString buildDisplayText(const QList<LineInfo> &lines)
{
    QStringList kept;
    for (const LineInfo &line : lines) {
        if (!line.isBlank)
            kept.append(line.text);
    }
    return kept.join(QLatin1Char('\n'));
}

LineSpacingInfo buildLineSpacing(const QList<LineInfo> &lines)
{
    LineSpacingInfo info;
    int blanks = 0;
    for (const LineInfo &line : lines) {
        if (line.isBlank) {
            ++blanks;
            continue;
        }
        info.lines.append(LineSpacing{int(info.lines.size()), blanks});
        blanks = 0;
    }
    return info;
}

// Gives one entry per code point and leaves out white space. A surrogate pair stays together, and
// a lone surrogate becomes an entry of its own.
QStringList splitCodePoints(const QString &line)
{
    QStringList words;
    for (qsizetype i = 0; i < line.size(); ++i) {
        qsizetype length = 1;
        if (isHighSurrogate(line.at(i).unicode()) && i + 1 < line.size() && isLowSurrogate(line.at(i + 1).unicode()))
            length = 2;
        if (length == 2 || !isPlatformWhiteSpace(line.at(i).unicode()))
            words.append(line.mid(i, length));
        i += length - 1;
    }
    return words;
}

// The segmenter is held by reference, so it must outlive this object.
TextPreprocessor::TextPreprocessor(ChineseWordSegmenter &segmenter)
    : m_segmenter(segmenter), m_logger(QStringLiteral("TextPreprocessor"))
{
}

PreprocessedScript TextPreprocessor::preprocessScriptText(const QString &text) const
{
    m_logger.info(QStringLiteral("📝 [预处理] 开始处理文本，原始长度: ") + QString::number(text.size()));
    // The segmenter is set up on first use. locateScriptWords makes no such check when it is
    // called directly.
    if (!m_segmenter.ready()) {
        m_logger.info(QStringLiteral("📝 [预处理] 分词器未就绪，开始初始化"));
        m_segmenter.initChineseWordSegmenter();
    }
    const QList<LineInfo> lines = buildLineInfos(removeSoftHyphens(normalizeLineEndings(text)));
    const QString displayText = buildDisplayText(lines);
    m_logger.info(QStringLiteral("📝 [预处理] 清洗后展示文本长度: ") + QString::number(displayText.size()));
    const QList<ScriptWord> words = locateScriptWords(displayText);
    m_logger.info(QStringLiteral("📝 [预处理] 分词完成，字词数: ") + QString::number(words.size()));
    const QList<int> breaks = paragraphBreaksFromText(displayText);
    m_logger.info(QStringLiteral("📝 [预处理] 段落数: ") + QString::number(breaks.size()));
    validateScriptWords(displayText, words);
    return PreprocessedScript{ScriptContent{displayText, words, breaks}, buildLineSpacing(lines)};
}

// Each segment is searched for from the end of the previous match, so words come out in ascending
// order without overlap and repeated segments take successive places: "ha ha" split into "ha",
// "ha" gives [0, 2) and [3, 5).
QList<ScriptWord> TextPreprocessor::locateScriptWords(const QString &displayText) const
{
    QList<ScriptWord> words;
    // Room for a word every two characters (more than any script has but one of single
    // characters): the list then never moves while it fills. Room never written costs no memory.
    words.reserve(displayText.size() / 2 + 16);
    int lineStart = 0;
    int wordIndex = 0;
    const QStringList lines = displayText.split(QLatin1Char('\n'));
    for (qsizetype lineNumber = 0; lineNumber < lines.size(); ++lineNumber) {
        const QString &line = lines.at(lineNumber);
        if (line.isEmpty()) {
            // An empty line still takes up its line feed in the display text.
            lineStart += 1;
            continue;
        }
        QStringList segments = m_segmenter.segmentChineseText(line);
        if (segments.isEmpty()) {
            m_logger.warning(QStringLiteral("⚠️ [分词] 分词结果为空，按字符拆分该行"));
            segments = splitCodePoints(line);
        }
        // The length-keeping fold makes positions in the folded line valid in the line.
        const QString folded = lowerKeepingLength(line);
        qsizetype cursor = 0;
        for (const QString &segment : segments) {
            const QString needle = lowerKeepingLength(segment);
            // An empty needle would match at the cursor and give a zero-length word, which
            // validation rejects.
            const qsizetype p = needle.isEmpty() ? -1 : folded.indexOf(needle, cursor);
            if (p < 0) {
                m_logger.warning(QStringLiteral("⚠️ [分词] 无法找到词: \"") + segment +
                                 QStringLiteral("\" 在段落中的位置"));
                // The cursor stays put and no word index is used up, so later segments can still
                // be found and indexes stay consecutive.
                continue;
            }
            const qsizetype e = p + needle.size();
            // The text is copied from the line and not from the segment, so it keeps the script's
            // own case and equals what validation reads back.
            words.append(
                ScriptWord{line.mid(p, e - p), lineStart + int(p), lineStart + int(e), int(lineNumber), wordIndex++});
            cursor = e;
        }
        // The extra one is the line feed that split removed: after "ab" at 0 the next line starts
        // at 3.
        lineStart += int(line.size()) + 1;
    }
    return words;
}

// Checks all words and logs each mismatch before throwing once with the total. Bounds are tested
// first so that the text comparison works on a valid, non-empty range.
void TextPreprocessor::validateScriptWords(const QString &displayText, const QList<ScriptWord> &words) const
{
    int errors = 0;
    for (const ScriptWord &word : words) {
        if (word.startCharIndex < 0 || word.endCharIndex > displayText.size() ||
            word.startCharIndex >= word.endCharIndex) {
            ++errors;
            m_logger.error(QStringLiteral("❌ [验证] 字词索引越界: \"") + word.text + QStringLiteral("\" [") +
                           QString::number(word.startCharIndex) + QStringLiteral(", ") +
                           QString::number(word.endCharIndex) + QLatin1Char(')'));
            continue;
        }
        const QString actual = displayText.mid(word.startCharIndex, word.endCharIndex - word.startCharIndex);
        if (actual != word.text) {
            ++errors;
            m_logger.error(QStringLiteral("❌ [验证] 字词文本不匹配: 期望\"%1\", 实际\"%2\"").arg(word.text, actual));
        }
    }
    if (errors == 0) {
        m_logger.info(QStringLiteral("✅ [验证] 字词索引全部正确"));
        return;
    }
    m_logger.error(QStringLiteral("❌ [验证] 发现 ") + QString::number(errors) + QStringLiteral(" 个索引错误"));
    throw ScriptWordValidationError(QStringLiteral("字符索引验证失败：发现 ") + QString::number(errors) +
                                    QStringLiteral(" 个错误"));
}

TextPreprocessor &textPreprocessorProvider()
{
    // Built on the first call and kept until the process ends.
    static TextPreprocessor preprocessor(chineseWordSegmenterProvider());
    return preprocessor;
}
