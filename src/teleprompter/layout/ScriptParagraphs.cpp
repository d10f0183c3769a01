/*
 * Cuts a script into paragraph records at its break offsets, builds key strings from the layout
 * inputs and the highlight range, and makes small decisions from indices. The records come out in
 * text order with ends that never decrease, and currentParagraphIndex() needs that order for its
 * binary search. The highlight key contains the layout key, so a changed layout key changes it
 * too.
 */
#include "teleprompter/layout/ScriptParagraphs.h"

#include <algorithm>

QList<ParagraphRecord> buildParagraphRecords(const ScriptContent &content)
{
    const QString &text = content.rawText;
    const qint64 length = text.size();
    QList<ParagraphRecord> records;
    if (length == 0)
        return records;
    auto add = [&](qint64 start, qint64 end) {
        records.append(ParagraphRecord{int(records.size()), start, end, text.mid(start, end - start)});
    };
    qint64 s = 0;
    for (int b : content.paragraphBreaks) {
        // A break before the previous one or past the text is pulled into range, so records never
        // overlap; a repeated break gives an empty record.
        const qint64 e = std::clamp<qint64>(b, s, length);
        // For "ab", a line feed and "cd" with a break at 3, the records are [0, 2) and [3, 5): the
        // line feed belongs to neither.
        const qint64 end = s < e && text.at(e - 1) == u'\n' ? e - 1 : e;
        add(s, end);
        s = e;
    }
    if (s < length)
        add(s, length);
    if (records.isEmpty())
        add(0, length);
    return records;
}

QString buildLayoutKey(const PrompterTextStyle &style, bool chromeVisible, const ScriptContent &content,
                       const PrompterLayoutSpec &spec, const QSizeF &size)
{
    // Width and height are rounded to one decimal, so going from 800.01 to 800.04 keeps the key.
    const QStringList parts{
        QString::number(qHash(content.rawText)),
        QString::number(content.rawText.size()),
        QString::number(size.width(), 'f', 1),
        QString::number(size.height(), 'f', 1),
        layoutNumberText(style.fontSize),
        layoutNumberText(style.heightFactor),
        QString::number(spec.maxLineWidthPercent),
        layoutNumberText(spec.horizontalMargin),
        enumName(spec.readingBand),
        layoutNumberText(spec.letterSpacing),
        enumName(spec.paragraphSpacing),
        enumName(spec.textAlign),
    };
    return parts.join(QLatin1Char('-')) + QStringLiteral("-chrome=") +
           (chromeVisible ? QStringLiteral("true") : QStringLiteral("false"));
}

QString buildHighlightKey(const QString &layoutKey, qint64 partialEnd, qint64 predictedEnd, bool highlightsOn)
{
    return QStringLiteral("%1-%2-%3-%4")
        .arg(layoutKey)
        .arg(partialEnd)
        .arg(predictedEnd)
        .arg(highlightsOn ? QStringLiteral("true") : QStringLiteral("false"));
}

bool isIdleResetToTop(bool listeningStarted, bool listening, qint64 renderedPartialEnd, qint64 lastScrollAnchor,
                      bool styleChanged, bool highlightsOn)
{
    return !listeningStarted && !listening && !styleChanged && !highlightsOn && renderedPartialEnd == 0 &&
           lastScrollAnchor >= 1;
}

int currentParagraphIndex(const QList<ParagraphRecord> &records, qint64 lockedIndex, qint64 partialIndex)
{
    if (records.isEmpty())
        return 0;
    // partialIndex is an exclusive end, so the last read character is one before it; at 0 the
    // locked index is used as it is. With ends 2 and 5, a partialIndex of 2 gives paragraph 0 and
    // 3 gives paragraph 1.
    const qint64 e = partialIndex < 1 ? lockedIndex : partialIndex - 1;
    auto it = std::upper_bound(records.begin(), records.end(), e,
                               [](qint64 value, const ParagraphRecord &r) { return value < r.end; });
    if (it == records.end())
        return int(records.size()) - 1;
    return int(it - records.begin());
}
