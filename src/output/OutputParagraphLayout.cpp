/*
 * Builds the table of breaks and blank lines for a text, then uses it to convert positions and to
 * produce the displayed string. computeOutputParagraphLayout fills breaks, extraNewlines and the
 * running sums in extraBefore together, and the conversions binary-search those lists. They depend
 * on the breaks staying sorted and on extraBefore holding one entry more than breaks.
 */
#include "output/OutputParagraphLayout.h"

#include <algorithm>

OutputParagraphLayout computeOutputParagraphLayout(const QList<qint64> &paragraphBreaks,
                                                   const QList<qint64> &paragraphSpacing, ScriptParagraphSpacing policy,
                                                   qint64 textLength)
{
    OutputParagraphLayout layout;
    const qint64 length = std::max<qint64>(0, textLength);
    layout.textLength = length;
    QList<qint64> sorted = paragraphBreaks;
    std::sort(sorted.begin(), sorted.end());
    qint64 previous = 0;
    for (qint64 b : sorted) {
        // Length 10 with breaks 12, 4, 4 gives 4 and 10: the repeated 4 does not advance and is
        // dropped, and 12 is cut to 10. Zero and negative breaks drop out the same way.
        const qint64 clamped = std::clamp(b, previous, length);
        if (clamped > previous) {
            layout.breaks.append(clamped);
            previous = clamped;
        }
    }
    if (layout.breaks.isEmpty() || layout.breaks.last() != length)
        layout.breaks.append(length);
    const qsizetype n = layout.breaks.size();
    layout.extraNewlines.reserve(n);
    layout.extraBefore.reserve(n + 1);
    layout.extraBefore.append(0);
    for (qsizetype j = 0; j < n; ++j) {
        qint64 extra = 0;
        if (j + 1 < n) {
            // Entry j + 1 belongs to the paragraph after break j. A missing entry counts as 0,
            // which loose still raises to 1.
            const qint64 spacing =
                j + 1 < paragraphSpacing.size() ? std::clamp<qint64>(paragraphSpacing[j + 1], 0, 32) : 0;
            switch (policy) {
            case ScriptParagraphSpacing::compact:
                extra = 0;
                break;
            case ScriptParagraphSpacing::standard:
                extra = spacing;
                break;
            case ScriptParagraphSpacing::loose:
                extra = spacing + 1;
                break;
            }
        }
        layout.extraNewlines.append(extra);
        layout.extraBefore.append(layout.extraBefore.last() + extra);
    }
    return layout;
}

qint64 OutputParagraphLayout::renderedLength() const
{
    return textLength + (extraBefore.isEmpty() ? 0 : extraBefore.last());
}

qint64 OutputParagraphLayout::logicalToRendered(qint64 index) const
{
    const qint64 e = std::clamp<qint64>(index, 0, textLength);
    // Entries whose break lies before e.
    const qsizetype k = std::lower_bound(breaks.begin(), breaks.end(), e) - breaks.begin();
    return e + (k < extraBefore.size() ? extraBefore[k] : 0);
}

qint64 OutputParagraphLayout::renderedToLogical(qint64 index) const
{
    const qint64 r = std::clamp<qint64>(index, 0, renderedLength());
    // The first segment whose rendered end reaches r; its end is break + the lines before it.
    qsizetype lo = 0, hi = breaks.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (breaks[mid] + extraBefore[mid] >= r)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Reached by a default layout, which has no breaks.
    if (lo == breaks.size())
        return textLength;
    const qint64 start = lo == 0 ? 0 : breaks[lo - 1];
    // Inside the lines inserted after the previous break: that break.
    if (lo > 0 && r < start + extraBefore[lo])
        return start;
    return r - extraBefore[lo];
}

QString OutputParagraphLayout::renderedText(const QString &text) const
{
    QString rendered;
    rendered.reserve(renderedLength());
    qint64 start = 0;
    for (qsizetype j = 0; j < breaks.size(); ++j) {
        rendered.append(QStringView(text).mid(start, breaks[j] - start));
        if (extraNewlines[j] > 0)
            rendered.append(QString(extraNewlines[j], QLatin1Char('\n')));
        start = breaks[j];
    }
    return rendered;
}
