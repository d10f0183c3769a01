/*
 * Turns the values handed in into six translated label-and-value lines in a fixed order, keeping
 * no state.
 */
#include "teleprompter/follow/FollowDebugLines.h"

#include <QCoreApplication>

// Without an observation the first line is still present and ends after its colon, so the number
// and order of lines do not change.
QStringList followDebugLines(const VisualFocusState &focus, const SpeechRateStats &rates,
                             const std::optional<SpeechObservation> &observation)
{
    // The unit carries its own leading space, which a translation has to keep; untranslated, a
    // rate of 2.34 reads "2.3 w/s".
    const QString unit = QCoreApplication::translate("TeleprompterScreen", " w/s");
    return {
        QCoreApplication::translate("TeleprompterScreen", "Recognized Text") + QStringLiteral(": ") +
            (observation ? observation->text : QString()),
        QCoreApplication::translate("TeleprompterScreen", "Locked") + QStringLiteral(": ") +
            QString::number(focus.lockedCharIndex),
        QCoreApplication::translate("TeleprompterScreen", "Partial End") + QStringLiteral(": ") +
            QString::number(focus.partialEndIndex),
        QCoreApplication::translate("TeleprompterScreen", "Predicted") + QStringLiteral(": ") +
            QString::number(focus.predictedCharIndex),
        QCoreApplication::translate("TeleprompterScreen", "Current Speed") + QStringLiteral(": ") +
            QString::number(rates.currentWordsPerSecond, 'f', 1) + unit,
        QCoreApplication::translate("TeleprompterScreen", "Average Speed") + QStringLiteral(": ") +
            QString::number(rates.averageWordsPerSecond, 'f', 1) + unit,
    };
}
