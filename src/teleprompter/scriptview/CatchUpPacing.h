#pragma once
// How fast the script view's highlight runs to a recognition result that jumped ahead: a
// letter-by-letter sweep at a pace per script kind, bounded in time and in distance.
#include "alignment/VisualFocusState.h"

#include <QString>

struct CatchUpPacing {
    QString name;
    // Chars an advance needs to start a sweep (a running sweep is extended by any advance).
    qint64 minStartDelta = 1;
    double charsPerSecond = 25.0;
    int startMinDurationMs = 100;
    int continueMinDurationMs = 50;
    int maxDurationMs = 450;
    qint64 maxDelta = 80;
};

const CatchUpPacing &wordCatchUpPacing();
const CatchUpPacing &cjkCatchUpPacing();
// The CJK pacing for Chinese and Japanese speech, else the word pacing.
const CatchUpPacing &catchUpPacingFor(const QString &speechLanguage);

// The sweep's duration in ms; 0 when the advance is not swept.
int catchUpDuration(qint64 delta, bool active, const CatchUpPacing &pacing);
qint64 lerpCharIndex(qint64 from, qint64 to, double x);
// The focus of a sweep from `from` towards target when its cursor is at partial end p: the
// locked index moves in proportion, the prediction keeps the target's lead.
VisualFocusState catchUpFocusAt(const VisualFocusState &from, qint64 p, const VisualFocusState &target);
