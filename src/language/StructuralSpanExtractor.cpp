/*
 * Separates what a script says from what only structures it. Extraction comes first: patterns
 * propose speaker labels and bracketed notes, the two classifiers accept or refuse them, and words
 * inside an accepted span are withheld from reading. Once units exist for the remaining words, the
 * projection takes the spans back, classifies the text between units and derives line and speaker
 * turn ranges. Positions are half-open UTF-16 offsets into the same text throughout, so both steps
 * must be given the same string. The word lists and compiled patterns are built once and shared.
 */
#include "language/StructuralSpanExtractor.h"

#include "core/CharacterClasses.h"
#include "language/TextRules.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// The ECMAScript \s class, spelled out for PCRE2.
QString ws()
{
    return QStringLiteral("[") + QString::fromUtf16(kEcmaSpaceClassBody) + QStringLiteral("]");
}

// Spells out \s as the ECMAScript white-space set, inside and outside classes.
QString expandSpaceClass(const QString &pattern)
{
    const QString body = QString::fromUtf16(kEcmaSpaceClassBody);
    QString result;
    // Inside a class the white-space set must go in without its own brackets, because a nested
    // closing bracket would end the class early. So [:\s] receives the bare body, while a lone \s
    // becomes a full class.
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            if (next == QLatin1Char('s'))
                result += inClass ? body : ws();
            else
                result += c + QString(next);
            // Skips the escaped character too, so an escaped bracket is copied without switching
            // inClass.
            ++i;
            continue;
        }
        if (c == QLatin1Char('[') && !inClass)
            inClass = true;
        else if (c == QLatin1Char(']') && inClass)
            inClass = false;
        result += c;
    }
    return result;
}

QRegularExpression compile(QString pattern, bool caseInsensitive = false)
{
    // Every pattern has to pass through here, or \s would keep the narrower PCRE2 meaning.
    pattern = expandSpaceClass(pattern);
    QRegularExpression re(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                   : QRegularExpression::NoPatternOption);
    re.optimize();
    return re;
}

// Splits at a comma plus a space, so an entry may itself hold spaces, like "sound effect". In the
// lists below, each line of the literal must end with that separator or two entries would fuse.
QSet<QString> commaList(const char16_t *text)
{
    QSet<QString> result;
    for (const QString &entry : QString::fromUtf16(text).split(QStringLiteral(", ")))
        result.insert(entry);
    return result;
}

// Looked up with the whole lower-cased note, so a new entry must be in lower case to be found.
const QSet<QString> &stageDirectionWords()
{
    static const QSet<QString> set = commaList(
        u"掌声, 鼓掌, 欢呼, 喝彩, 笑声, 大笑, 微笑, 苦笑, 叹气, 叹息, 停顿, 暂停, 深呼吸, 起立, 起身, 坐下, 鞠躬, "
        u"点头, 摇头, 挥手, 动作, 画外音, 旁白, 音乐, 配乐, 背景音乐, 下场, 上场, 示意, 入场, 退场, 静音, 沉默, "
        u"干咳, 清嗓, 喝水, 切镜头, 手势, 暗下, 灯亮, applause, laughter, laughing, laughs, pause, chuckle, sigh, "
        u"sighs, cheering, cheers, music, bgm, sfx, sound effect, off-screen, voiceover, action, whisper, "
        u"whispering, crying, silence, clears throat, nods, waving, enter, exit, stage direction, gesture, "
        u"interlude, 拍手, 笑い, ため息, 沈黙, 間, 歓声, 頷く, se, 効果音, 咳払い, 退場, 入場, 合図");
    return set;
}

// In list order: the prefix rule walks them in order.
const QStringList &speakerRoleWords()
{
    static const QStringList list =
        QString::fromUtf16(
            u"speaker, host, narrator, interviewer, moderator, presenter, guest, teacher, student, user, assistant, "
            u"agent, actor, actress, judge, doctor, patient, reporter, client, customer, producer, director, "
            u"character, "
            u"voice, voiceover, 主持人, 司会, 讲述人, 解说, 记者, 嘉宾, 观众, 旁白, 老师, 学生, 医生, 患者, 法官, "
            u"导演, "
            u"演员, 发言人, 播音员, 主播, 讲解员, 评委, 辩手, 正方, 反方, 甲方, 乙方, 客服")
            .split(QStringLiteral(", "));
    return list;
}

// Words in capitals that would pass the capital label pattern but usually introduce text to be
// read, such as NOTE. They are compared with the whole name.
const QSet<QString> &capitalLabelExclusions()
{
    static const QSet<QString> set =
        commaList(u"NOTE, NOTES, WARNING, CAUTION, NOTICE, IMPORTANT, REMEMBER, STEP, "
                  u"CHAPTER, PART, SECTION, TIP, HINT, FACT, SUMMARY, DEFINITION, EXAMPLE");
    return set;
}

struct Patterns {
    // Group 1 leaves out the indentation, so the span begins at the label itself. The name is at
    // most 24 characters and its class has no newline, which keeps a label on one line. This only
    // proposes candidates; isSpeakerLabel decides.
    QRegularExpression speakerLabelLine =
        compile(QStringLiteral("(?:^|(?<=\\n))[ \\t]*([【\\[（(]?[A-Za-z0-9_%1%2%3\\.\\- ]{1,24}[】\\]）)]?[:：])")
                    .arg(regexClassRange(unifiedRepertoireIdeographs), regexClassRange(hiraganaBlock),
                         regexClassRange(katakanaBlock)));
    // A note stays on one line and holds no bracket of its own kind, so for (a (b)) only the inner
    // (b) matches.
    QRegularExpression bracketNote =
        compile(QStringLiteral("(\\([^\\n()]*\\)|（[^\\n（）]*）|\\[[^\\n\\[\\]]*\\]|【[^\\n【】]*】)"));
    // Has no end anchor: "note: slower here" counts through its opening alone.
    QRegularExpression directionLabel =
        compile(QStringLiteral("^(?:stage|note|cue|sfx|提示|舞台提示|旁白|注|动作|说明|导演)[:：]"), true);
    // Anchored at both ends, so the whole note must be a cue: "soft music fades out" and "pause
    // 3s" match, "music theory" does not. It uses \z because $ would also accept a trailing
    // newline.
    QRegularExpression englishSoundAction = compile(
        QStringLiteral(
            "^(?:(?:(?:soft|upbeat|background|dramatic|slow|fast|gentle|heavy|tense|ambient|triumphant)\\s+)?music"
            "(?:\\s+(?:fades?\\s+(?:in|out)|fading\\s+(?:in|out)|starts?|stops?|swells?|playing|plays|cuts?\\s+(?:in|"
            "out)"
            "|softly|loudly))?|(?:music\\s+)?interlude|(?:(?:long|short|brief|slight)\\s+)?(?:pause|silence)"
            "(?:\\s+(?:for\\s+(?:applause|effect|laughs?|laughter)|\\d+\\s*s(?:ec)?))?"
            "|(?:(?:loud|soft|polite|wild|enthusiastic|warm|standing)\\s+)?"
            "(?:applause|cheering|laughter|chuckle|giggle|sigh|ovation)"
            "(?:\\s+(?:from\\s+audience|fades?\\s+(?:in|out)|dies\\s+down|swells))?"
            "|(?:sfx|sound\\s+effect|audio\\s+cue)[:\\s][^\\n\\r\\x{2028}\\x{2029}]*"
            "|(?:clears?\\s+throat|deep\\s+breath|takes?\\s+a\\s+breath|waving|nods|nodding|shaking\\s+head|pointing"
            "|gestures?|whispering|whispers|crying)|(?:enter|exit|exits|action|off-screen|voiceover))\\z"),
        true);
    // Also matches whole notes only. A pause may carry a length in digits or Chinese numerals, as
    // in 停顿3秒, and music may carry a change, as in 轻柔音乐渐弱.
    QRegularExpression chineseSoundAction = compile(
        QStringLiteral("^(?:(?:(?:背景|轻柔|激昂|舒缓|欢快|沉重|悠扬|低沉)?(?:音乐|配乐|伴奏|插曲|BGM|bgm)|音效|効果音)"
                       "(?:\\s*(?:起|停|起乐|响起|渐弱|渐强|减弱|增强|结束|播放|暂停|切入|切出|收))?"
                       "|(?:(?:稍作|稍加|微|长)?(?:停顿|暂停|沉默|深呼吸)|静场)(?:\\s*(?:[1-9]\\d*|["
                       "一二三四五六七八九十]+)\\s*(?:秒|秒钟|s))?"
                       "|(?:(?:全场|观众|台下|众人|大家|热烈|雷鸣般)?(?:掌声|欢呼声?|喝彩声?|笑声|大笑|起立|起立鼓掌|"
                       "鼓掌)|掌声雷动)"
                       "|(?:面向观众|走上台|走下台|退场|出场|入场|看向屏幕|深吸一口气|清嗓子|清了清嗓子|干咳一声|"
                       "叹了一口气|叹气|叹息"
                       "|苦笑|微笑|挥手|挥手致意|点头|摇头|鞠躬|鞠躬致谢|坐下|起立|喝水)"
                       "|(?:拍手|歓声|笑い|ため息|沈黙|咳払い|退場|入場|合図|間)(?:\\s*(?:[1-9]\\d*|["
                       "一二三四五六七八九十]+)\\s*(?:秒|s))?)\\z"),
        true);
    // Only the opening word matters; whatever follows it on the line is accepted.
    QRegularExpression rolePrefix =
        compile(QStringLiteral("^(?:角色|人物|发言人|对白|台词)[:：\\s]?[^\\n\\r\\x{2028}\\x{2029}]*\\z"));
    // One to four ideographs and then a title, such as 王先生.
    QRegularExpression titledName = compile(QStringLiteral("^[%1]{1,4}(?:先生|女士|小姐|同学|教授|"
                                                           "警官|队长|师傅|会长|经理|主任|大夫|护士|爷爷|奶奶|爸爸|妈妈"
                                                           "|叔叔|阿姨|哥哥|姐姐)\\z")
                                                .arg(regexClassRange(unifiedRepertoireIdeographs)));
    QRegularExpression capitalLabel = compile(QStringLiteral("^[A-Z][A-Z0-9_\\- ]{0,20}\\z"));
    QRegularExpression leadingDigit = compile(QStringLiteral("^\\d"));
    QRegularExpression allDigits = compile(QStringLiteral("^\\d+\\z"));
    QRegularExpression capitalWithDigit = compile(QStringLiteral("^[A-Z]\\d?\\z"));
    QRegularExpression stemOrAnswer = compile(QStringLiteral("^[甲乙丙丁戊己庚辛壬癸问答]\\z"));
    QRegularExpression plainSuffix = compile(QStringLiteral("^[a-z0-9_\\-]+\\z"));
    QRegularExpression lowerLetter = compile(QStringLiteral("[a-z]"));
};

// The patterns are compiled on the first call, so later scripts pay only for matching.
const Patterns &patterns()
{
    static const Patterns instance;
    return instance;
}

bool matches(const QRegularExpression &re, const QString &text)
{
    return re.match(regexSafe(text)).hasMatch();
}

// Runs of white space, and white space at either end, yield no empty pieces.
QStringList splitAtWhiteSpace(const QString &text)
{
    QStringList pieces;
    QString current;
    for (QChar c : text) {
        if (isLineWhiteSpace(c.unicode())) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// Spans that merely touch, such as [0, 5) and [5, 8), do not overlap.
bool overlaps(int aStart, int aEnd, int bStart, int bEnd)
{
    return aStart < bEnd && bStart < aEnd;
}

// Units [first, last) lying inside [a, b); when none, both are the first unit starting at or after b.
std::pair<int, int> unitsWithin(const QList<ScriptUnit> &units, int a, int b)
{
    // Both searches need units sorted by start and by end. With units [0, 3), [4, 7) and [8, 10),
    // the range [4, 8) gives {1, 2}. A unit that crosses either edge is left out.
    const auto first = std::lower_bound(units.cbegin(), units.cend(), a,
                                        [](const ScriptUnit &unit, int value) { return unit.start < value; });
    const auto last = std::upper_bound(units.cbegin(), units.cend(), b,
                                       [](int value, const ScriptUnit &unit) { return value < unit.end; });
    if (first < last)
        return {int(first - units.cbegin()), int(last - units.cbegin())};
    // An empty result still needs a usable position: in the same example the range [3, 4) gives
    // {1, 1}, the place where a unit would be inserted.
    const auto after = std::lower_bound(units.cbegin(), units.cend(), b,
                                        [](const ScriptUnit &unit, int value) { return unit.start < value; });
    const int index = int(after - units.cbegin());
    return {index, index};
}

} // namespace

// The tests run from general refusals to particular forms, and the order matters: the bracket and
// all-digit tests return before the word lists are tried.
bool StructuralSpanExtractor::isSpeakerLabel(const QString &label, const QString &restOfLine)
{
    if (label.isEmpty())
        return false;
    const QChar last = label.back();
    if (last != QLatin1Char(':') && last != QChar(0xFF1A))
        return false;
    const Patterns &p = patterns();
    // A digit straight after the colon points to a time or ratio, as in 12:30. A space before the
    // digit does not count, so "Host: 3 apples" keeps its label.
    if (!restOfLine.isEmpty() && matches(p.leadingDigit, restOfLine))
        return false;
    const QString name = platformTrim(label.left(label.size() - 1));
    if (name.isEmpty())
        return false;

    static const QList<std::pair<QChar, QChar>> brackets{{QLatin1Char('['), QLatin1Char(']')},
                                                         {QChar(0x3010), QChar(0x3011)},
                                                         {QLatin1Char('('), QLatin1Char(')')},
                                                         {QChar(0xFF08), QChar(0xFF09)}};
    // A fully bracketed name needs no known word, only 1 to 20 characters inside: [Anna]: is a
    // label, while []: is refused at once.
    for (const auto &[open, close] : brackets) {
        if (name.front() == open && name.back() == close) {
            const qsizetype innerLength = name.size() >= 2 ? platformTrim(name.mid(1, name.size() - 2)).size() : 0;
            return innerLength >= 1 && innerLength <= 20;
        }
    }

    if (matches(p.allDigits, name))
        return false;
    if (matches(p.capitalWithDigit, name))
        return true;
    if (matches(p.stemOrAnswer, name))
        return true;
    // Lower-casing lets "Speaker 2" match: the first piece is a role and the second a plain
    // suffix. A third piece rules this form out.
    const QStringList pieces = splitAtWhiteSpace(name.toLower());
    if (!pieces.isEmpty() && speakerRoleWords().contains(pieces.first())) {
        if (pieces.size() == 1 || (pieces.size() == 2 && matches(p.plainSuffix, pieces.at(1))))
            return true;
    }
    // Catches suffixes written without a space, up to three characters, such as 主持人甲. This
    // compares the name as written, so Latin roles must be in lower case here.
    for (const QString &role : speakerRoleWords()) {
        if (name == role || (name.startsWith(role) && name.size() - role.size() <= 3))
            return true;
    }
    // Accepts names such as ANNA. Single capitals, with or without a digit, were already accepted
    // above.
    if (name.size() >= 2 && matches(p.capitalLabel, name) && !matches(p.lowerLetter, name) &&
        !capitalLabelExclusions().contains(name))
        return true;
    return matches(p.titledName, name) || matches(p.rolePrefix, name);
}

// Expects the note with its brackets and drops one character from each end before testing.
bool StructuralSpanExtractor::isStageDirection(const QString &note)
{
    if (note.size() < 2)
        return false;
    const QString inner = platformTrim(note.mid(1, note.size() - 2));
    // Brackets with nothing inside hold nothing to read, so they are set aside as well.
    if (inner.isEmpty())
        return true;
    const Patterns &p = patterns();
    if (matches(p.directionLabel, inner))
        return true;
    // The word list holds lower-case entries, so (Applause) is found only after this step.
    const QString lowered = inner.toLower();
    return stageDirectionWords().contains(lowered) || matches(p.englishSoundAction, lowered) ||
           matches(p.chineseSoundAction, lowered);
}

StructuralSplit StructuralSpanExtractor::extractStructuralSpans(const QString &text, const QList<ScriptWord> &words)
{
    const Patterns &p = patterns();
    // Offsets found in subject are used to cut text, so regexSafe has to keep the length and every
    // position unchanged.
    const QString subject = regexSafe(text);
    QList<StructuralSpan> spans;

    auto labels = p.speakerLabelLine.globalMatch(subject);
    while (labels.hasNext()) {
        const QRegularExpressionMatch match = labels.next();
        const int start = int(match.capturedStart(1));
        const int end = int(match.capturedEnd(1));
        // The rest of the line is passed along because a digit right after the colon changes the
        // verdict. The last line has no newline and runs to the end of the text.
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), end);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (isSpeakerLabel(text.mid(start, end - start), text.mid(end, lineEnd - end)))
            spans.append(StructuralSpan{start, end, StructuralSpanKind::speakerLabel});
    }

    auto notes = p.bracketNote.globalMatch(subject);
    while (notes.hasNext()) {
        const QRegularExpressionMatch match = notes.next();
        const int start = int(match.capturedStart(0));
        const int end = int(match.capturedEnd(0));
        if (!isStageDirection(text.mid(start, end - start)))
            continue;
        // Labels are collected first and win. In (旁白)： the label covers [0, 5), so the note (旁白)
        // at [0, 4), itself a stage direction, is dropped and the spans stay disjoint.
        const bool clashes = std::any_of(spans.cbegin(), spans.cend(), [&](const StructuralSpan &span) {
            return overlaps(span.start, span.end, start, end);
        });
        if (!clashes)
            spans.append(StructuralSpan{start, end, StructuralSpanKind::stageDirection});
    }

    // Notes were appended after all labels, and the binary search below needs the spans ordered by
    // start.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const StructuralSpan &a, const StructuralSpan &b) { return a.start < b.start; });

    StructuralSplit split;
    split.structuralSpans = spans;
    split.readableWords.reserve(words.size());
    for (const ScriptWord &word : words) {
        // Only the last span starting at or before the word can contain it (spans are disjoint).
        const auto after = std::upper_bound(spans.cbegin(), spans.cend(), word.startCharIndex,
                                            [](int value, const StructuralSpan &span) { return value < span.start; });
        // The word must end inside the span as well. One that sticks out past the end stays
        // readable.
        const bool contained = after != spans.cbegin() && word.endCharIndex <= (after - 1)->end;
        if (!contained)
            split.readableWords.append(word);
    }
    return split;
}

// Together the units and the resulting spans cover the text without holes. Units must be sorted
// and disjoint. For "Host: Hi!" with the unit [6, 8), the result is a label [0, 5), white space
// [5, 6) and punctuation [8, 9).
StructuralProjection StructuralSpanExtractor::projectStructuralSpans(const QList<StructuralSpan> &extracted,
                                                                     const QString &text,
                                                                     const QList<ScriptUnit> &units)
{
    QList<StructuralSpan> raw;
    // Extracted spans by start, for the cursor's "does a span start here" tests.
    QHash<int, StructuralSpan> extractedByStart;
    for (const StructuralSpan &span : extracted)
        extractedByStart.insert(span.start, span);
    const int textLength = int(text.size());

    auto classifyGap = [&](int s, int e) {
        int c = s;
        while (c < e) {
            const auto found = extractedByStart.constFind(c);
            // An extracted span is taken whole only if it ends within this gap. One that runs into
            // a unit is ignored, and its characters in the gap are classified like any others.
            if (found != extractedByStart.cend() && found->end <= e) {
                raw.append(found.value());
                c = found->end;
                continue;
            }
            const char16_t unit = text.at(c).unicode();
            int runEnd = c;
            if (isProjectionWhiteSpace(unit)) {
                while (runEnd < e && isProjectionWhiteSpace(text.at(runEnd).unicode()))
                    ++runEnd;
                raw.append(StructuralSpan{c, runEnd, StructuralSpanKind::whitespace});
            } else {
                // Starts with at least one code unit, so the loop always advances, and takes both
                // halves of a surrogate pair so that no character is split between spans.
                runEnd = c + ((isHighSurrogate(unit) && c + 1 < e) ? 2 : 1);
                while (runEnd < e) {
                    const char16_t next = text.at(runEnd).unicode();
                    // Stops where an extracted span begins, to give the outer loop a chance to
                    // take it.
                    if (isProjectionWhiteSpace(next) || extractedByStart.contains(runEnd))
                        break;
                    runEnd += (isHighSurrogate(next) && runEnd + 1 < e) ? 2 : 1;
                }
                raw.append(StructuralSpan{c, runEnd, StructuralSpanKind::punctuation});
            }
            c = runEnd;
        }
    };

    // Walks the gaps before, between and after the units; without units the whole text is one gap.
    int position = 0;
    for (const ScriptUnit &unit : units) {
        if (position < unit.start)
            classifyGap(position, unit.start);
        position = unit.end;
    }
    if (position < textLength)
        classifyGap(position, textLength);

    StructuralProjection projection;
    for (const StructuralSpan &span : raw) {
        if (!projection.structuralSpans.isEmpty()) {
            StructuralSpan &previous = projection.structuralSpans.last();
            // Joins touching spans of one kind. This mends punctuation that was cut at an
            // extracted span which did not fit, and also turns two adjacent stage directions into
            // one span.
            if (previous.end == span.start && previous.kind == span.kind) {
                previous.end = span.end;
                continue;
            }
        }
        projection.structuralSpans.append(span);
    }

    int lineStart = 0;
    while (true) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), lineStart);
        // A line includes its newline: "a\nb" gives [0, 2) and [2, 3). Text that ends in a newline
        // gets a last empty line, and empty text gets one line [0, 0), so there is always one line
        // more than there are newlines.
        const int lineEnd = newline < 0 ? textLength : int(newline) + 1;
        const auto [first, last] = unitsWithin(units, lineStart, lineEnd);
        projection.lineRanges.append(ScriptLineRange{first, last, lineStart, lineEnd});
        if (newline < 0)
            break;
        lineStart = lineEnd;
    }

    // Read from the projected spans, not the extracted ones, so a label that did not fit into a
    // gap starts no turn.
    QList<int> labelStarts;
    for (const StructuralSpan &span : projection.structuralSpans) {
        if (span.kind == StructuralSpanKind::speakerLabel)
            labelStarts.append(span.start);
    }
    if (labelStarts.isEmpty()) {
        // Without labels the whole script is a single turn, so the list of turns is never empty.
        projection.speakerTurnRanges.append(SpeakerTurnRange{0, int(units.size()), 0, textLength});
    } else {
        for (qsizetype k = 0; k < labelStarts.size(); ++k) {
            const int start = labelStarts.at(k);
            // A turn runs from its own label up to the next one, and the last turn to the end of
            // the text. Text before the first label belongs to no turn.
            const int end = k + 1 < labelStarts.size() ? labelStarts.at(k + 1) : textLength;
            const auto [first, last] = unitsWithin(units, start, end);
            projection.speakerTurnRanges.append(SpeakerTurnRange{first, last, start, end});
        }
    }
    return projection;
}
