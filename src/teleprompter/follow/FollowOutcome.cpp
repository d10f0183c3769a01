/*
 * Turns the two follow enums into text that matches their enumerators' own spelling.
 */
#include "teleprompter/follow/FollowOutcome.h"

QString visualFocusUpdateSourceName(VisualFocusUpdateSource source)
{
    switch (source) {
    case VisualFocusUpdateSource::manualSync:
        return QStringLiteral("manualSync");
    case VisualFocusUpdateSource::resetOrScriptChange:
        return QStringLiteral("resetOrScriptChange");
    case VisualFocusUpdateSource::speechAdvance:
        return QStringLiteral("speechAdvance");
    }
    return QString();
}

QString teleprompterFollowOutcomeName(TeleprompterFollowOutcome outcome)
{
    // Indexed by the enumerator's value, so the entries must keep the declaration order of
    // TeleprompterFollowOutcome: update is 7 and reads names[7].
    static const char *const names[] = {"commitLocked",    "coalesced", "budgetExceeded", "noMatch", "reject",
                                        "staleGeneration", "hold",      "update",         "error"};
    return QString::fromLatin1(names[int(outcome)]);
}
