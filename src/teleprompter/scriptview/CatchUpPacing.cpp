/*
 * Computes the numbers of a sweep: the pacing for a language, the duration of an advance, the
 * index at a fraction of that time, and the full focus at that index. The functions keep no
 * changing state, so the caller passes in whether a sweep is running and what is on screen.
 */
#include "teleprompter/scriptview/CatchUpPacing.h"

#include <algorithm>
#include <cmath>

const CatchUpPacing &wordCatchUpPacing()
{
    static const CatchUpPacing pacing{QStringLiteral("word"), 1, 25.0, 100, 50, 450, 80};
    return pacing;
}

const CatchUpPacing &cjkCatchUpPacing()
{
    static const CatchUpPacing pacing{QStringLiteral("cjk"), 7, 55.0, 100, 50, 450, 80};
    return pacing;
}

const CatchUpPacing &catchUpPacingFor(const QString &speechLanguage)
{
    const QString code = speechLanguage.trimmed().toLower();
    if (code.startsWith(QLatin1String("zh")) || code.startsWith(QLatin1String("ja")))
        return cjkCatchUpPacing();
    return wordCatchUpPacing();
}

int catchUpDuration(qint64 delta, bool active, const CatchUpPacing &pacing)
{
    // The minimum start distance holds only for a new sweep; a running one accepts a single
    // character.
    if (delta < 1 || delta > pacing.maxDelta || (!active && delta < pacing.minStartDelta))
        return 0;
    const auto ms = qint64(std::round(double(delta) / pacing.charsPerSecond * 1000.0));
    const int minimum = active ? pacing.continueMinDurationMs : pacing.startMinDurationMs;
    // The upper bound makes long advances run faster than the pace.
    return int(std::clamp<qint64>(ms, minimum, pacing.maxDurationMs));
}

qint64 lerpCharIndex(qint64 from, qint64 to, double x)
{
    if (x <= 0)
        return from;
    if (x >= 1)
        return to;
    return qint64(std::round(double(from) + double(to - from) * x));
}

VisualFocusState catchUpFocusAt(const VisualFocusState &from, qint64 p, const VisualFocusState &target)
{
    const qint64 total = target.totalChars;
    const qint64 limit = total >= 1 ? total : from.totalChars;
    if (limit > 0)
        p = std::clamp<qint64>(p, 0, limit);
    // from is the focus shown now, so this is the share of the remaining way. From partial 10 and
    // locked 4 to partial 20 and locked 14, p = 15 gives 0.5 and locked 9.
    const double ratio = target.partialEndIndex > from.partialEndIndex
                             ? double(p - from.partialEndIndex) / double(target.partialEndIndex - from.partialEndIndex)
                             : 1.0;
    qint64 locked =
        from.lockedCharIndex + qint64(std::round(double(target.lockedCharIndex - from.lockedCharIndex) * ratio));
    if (limit > 0)
        locked = std::clamp<qint64>(locked, 0, p);
    const qint64 targetLead = target.predictedCharIndex - target.partialEndIndex;
    const qint64 lead = targetLead > 0 ? targetLead : 36;
    // The clamps keep locked <= p <= predicted <= limit when a limit is known.
    qint64 predicted = p + lead;
    if (limit > 0)
        predicted = std::clamp<qint64>(predicted, p, limit);
    return VisualFocusState{locked, p, predicted, total};
}
