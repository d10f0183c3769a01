/*
 * Renders, hashes and logs a reading position; the hash covers the same four offsets that equality
 * compares, so equal states hash alike.
 */
#include "alignment/VisualFocusState.h"

QString VisualFocusState::toString() const
{
    return QStringLiteral("VisualFocusState(lockedCharIndex: %1, partialEndIndex: %2, predictedCharIndex: %3, "
                          "totalChars: %4)")
        .arg(lockedCharIndex)
        .arg(partialEndIndex)
        .arg(predictedCharIndex)
        .arg(totalChars);
}

size_t qHash(const VisualFocusState &state, size_t seed)
{
    return qHashMulti(seed, state.lockedCharIndex, state.partialEndIndex, state.predictedCharIndex, state.totalChars);
}

QDebug operator<<(QDebug debug, const VisualFocusState &state)
{
    // Restores the caller's stream settings on return, so noquote does not leak into later output.
    QDebugStateSaver saver(debug);
    debug.noquote() << state.toString();
    return debug;
}
