/*
 * Copies the prompter's display state into a PrompterOutputSnapshot and turns that record into the
 * QVariantMap sent to the output window. buildOutputSnapshot gathers the text, breaks, spacing and
 * background from the helper functions, and outputSnapshotToMap then only retypes the fields under
 * their wire keys. Offsets count UTF-16 units of the display text, so a change to the text on the
 * way must keep its length. Nothing is remembered between calls: the caller supplies the session
 * id and the sequence number.
 */
#include "output/OutputSnapshotWriter.h"

#include "language/ParagraphBreaks.h"
#include "teleprompter/layout/DisplayRanges.h"

#include <algorithm>
#include <cmath>

qint64 outputBackgroundArgb(double opacityPercent)
{
    // NaN needs its own branch: std::clamp would pass it through, and converting NaN to an integer
    // is undefined.
    const double p = std::isnan(opacityPercent) ? 0.0 : std::clamp(opacityPercent, 0.0, 100.0);
    // The cast to 64 bits comes before the shift because an alpha of 128 or more would overflow a
    // signed 32-bit value. For example, 50 % gives 127.5, rounds to 128 and becomes 128 << 24 =
    // 2147483648.
    return static_cast<qint64>(std::round(p * 255.0 / 100.0)) << 24;
}

QString outputSafeText(const QString &text)
{
    // Most scripts hold no surrogate: share the text rather than copy it.
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (first == text.cend())
        return text;
    QString result = text;
    // data() detaches result from the shared text, so the caller's string is not altered. This is
    // also why the loop starts from an offset and not from the iterator, which points into the old
    // buffer.
    QChar *data = result.data();
    for (qsizetype i = first - text.cbegin(); i < result.size(); ++i)
        if (data[i].isSurrogate())
            data[i] = QLatin1Char(' ');
    return result;
}

QList<qint64> outputParagraphBreaks(const OutputSnapshotSource &source)
{
    // A prepared list that is present but empty still wins: it means no breaks and does not fall
    // back to the text.
    const QList<int> breaks =
        source.preparedParagraphBreaks ? *source.preparedParagraphBreaks : paragraphBreaksFromText(source.displayText);
    QList<qint64> result;
    result.reserve(breaks.size());
    // Offsets are only widened to 64 bits here; they are neither sorted nor clamped to the text.
    for (int offset : breaks)
        result.append(offset);
    return result;
}

QList<qint64> outputParagraphSpacing(const OutputSnapshotSource &source, qsizetype breakCount)
{
    if (source.paragraphBlankLines && breakCount < 1)
        return {};
    // Paragraphs missing from the map keep zero, and keys outside the list are dropped. With three
    // breaks, {0: 1, 2: 2, 5: 1} gives [1, 0, 2].
    QList<qint64> spacing(breakCount, 0);
    if (source.paragraphBlankLines)
        for (auto it = source.paragraphBlankLines->cbegin(); it != source.paragraphBlankLines->cend(); ++it)
            if (it.key() >= 0 && it.key() < breakCount)
                spacing[it.key()] = it.value();
    return spacing;
}

PrompterOutputSnapshot buildOutputSnapshot(const OutputSnapshotSource &source, const QString &sessionId,
                                           const QString &title, qint64 sequence,
                                           const OutputSnapshotSettings &settings)
{
    // Fields not assigned below, such as protocolVersion and themeName, go out with the record's
    // own defaults.
    PrompterOutputSnapshot s;
    s.sequence = sequence;
    s.sessionId = sessionId;
    s.title = title;
    s.text = outputSafeText(source.displayText);
    // The length is taken from the cleaned text but also bounds indexes into displayText, which
    // works because outputSafeText replaces units one for one.
    const qint64 length = s.text.size();
    const auto clampIndex = [length](qint64 i) { return std::clamp<qint64>(i, 0, length); };

    s.paragraphBreaks = outputParagraphBreaks(source);
    s.paragraphSpacing = outputParagraphSpacing(source, s.paragraphBreaks.size());

    s.isListening = source.isListening;
    s.highlightsActivated = source.highlightsActivated;
    s.lockedCharIndex = clampIndex(source.focus.lockedCharIndex);
    s.partialEndIndex = clampIndex(source.focus.partialEndIndex);
    s.predictedCharIndex = clampIndex(source.focus.predictedCharIndex);
    // The anchor is computed only once following has begun in some form; until then
    // scrollAnchorIndex keeps its default. The ranges are worked out from the original
    // displayText, not from the copy with spaces, and the result is clamped like the other
    // indexes.
    const bool followShown = source.isListening || source.highlightsActivated || source.focus.lockedCharIndex > 0 ||
                             source.focus.partialEndIndex > 0;
    if (followShown && length > 0)
        s.scrollAnchorIndex = clampIndex(
            computeDisplayRanges(source.focus, source.speechLanguage, source.displayText, length).scrollAnchor);

    s.fontSize = source.fontSize;
    s.lineHeight = source.lineHeight;
    s.textMirrorMode = source.textMirrorMode;
    // Derived from textMirrorMode so that the two mirror fields on the wire cannot disagree.
    s.mirrorMode = source.textMirrorMode != TextMirrorMode::off;
    s.speechLanguage = source.speechLanguage;
    s.backgroundColorArgb = outputBackgroundArgb(settings.backgroundOpacityPercent);
    s.alwaysShowChrome = settings.alwaysShowChrome;
    s.bodyPassthrough = settings.bodyPassthrough;
    s.paragraphSpacingPolicy = source.layout.paragraphSpacing;
    s.maxLineWidthPercent = source.layout.maxLineWidthPercent;
    s.horizontalMargin = source.layout.horizontalMargin;
    s.readingBand = source.layout.readingBand;
    s.letterSpacing = source.layout.letterSpacing;
    s.textAlign = source.layout.textAlign;
    return s;
}

namespace {
QVariantList integerList(const QList<qint64> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (qint64 v : values)
        list.append(QVariant(qlonglong(v)));
    return list;
}
} // namespace

QVariantMap outputSnapshotToMap(const PrompterOutputSnapshot &s)
{
    // Gives every integer the same LongLong type in the map, whatever the width of the field. The
    // spacing policy and the reading band travel as their enum numbers, so reordering those enums
    // changes the wire format, while textMirrorMode and textAlign travel as names.
    const auto integer = [](qint64 v) { return QVariant(qlonglong(v)); };
    return {
        {QStringLiteral("protocolVersion"), integer(s.protocolVersion)},
        {QStringLiteral("sequence"), integer(s.sequence)},
        {QStringLiteral("sessionId"), s.sessionId},
        {QStringLiteral("title"), s.title},
        {QStringLiteral("text"), s.text},
        {QStringLiteral("isListening"), s.isListening},
        {QStringLiteral("highlightsActivated"), s.highlightsActivated},
        {QStringLiteral("fontSize"), s.fontSize},
        {QStringLiteral("lineHeight"), s.lineHeight},
        {QStringLiteral("mirrorMode"), s.mirrorMode},
        {QStringLiteral("textMirrorMode"), textMirrorModeName(s.textMirrorMode)},
        {QStringLiteral("speechLanguage"), s.speechLanguage},
        {QStringLiteral("themeName"), s.themeName},
        {QStringLiteral("backgroundColorArgb"), integer(s.backgroundColorArgb)},
        {QStringLiteral("lockedCharIndex"), integer(s.lockedCharIndex)},
        {QStringLiteral("partialEndIndex"), integer(s.partialEndIndex)},
        {QStringLiteral("predictedCharIndex"), integer(s.predictedCharIndex)},
        {QStringLiteral("scrollAnchorIndex"), integer(s.scrollAnchorIndex)},
        {QStringLiteral("alwaysShowChrome"), s.alwaysShowChrome},
        {QStringLiteral("bodyPassthrough"), s.bodyPassthrough},
        {QStringLiteral("paragraphBreaks"), integerList(s.paragraphBreaks)},
        {QStringLiteral("paragraphSpacing"), integerList(s.paragraphSpacing)},
        {QStringLiteral("paragraphSpacingPolicy"), integer(static_cast<int>(s.paragraphSpacingPolicy))},
        {QStringLiteral("maxLineWidthPercent"), integer(s.maxLineWidthPercent)},
        {QStringLiteral("horizontalMargin"), s.horizontalMargin},
        {QStringLiteral("readingBand"), integer(static_cast<int>(s.readingBand))},
        {QStringLiteral("letterSpacing"), s.letterSpacing},
        {QStringLiteral("textAlign"), enumName(s.textAlign)},
    };
}
