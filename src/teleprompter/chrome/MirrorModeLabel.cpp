/*
 * Maps a mirror mode to its translated name, looked up on each call so that a language change
 * shows the next time.
 */
#include "teleprompter/chrome/MirrorModeLabel.h"

#include <QCoreApplication>

QString mirrorModeLabel(TextMirrorMode mode)
{
    switch (mode) {
    case TextMirrorMode::off:
        return QCoreApplication::translate("MirrorModeLabel", "Script: normal");
    case TextMirrorMode::horizontal:
        return QCoreApplication::translate("MirrorModeLabel", "Script: horizontal mirror");
    case TextMirrorMode::vertical:
        return QCoreApplication::translate("MirrorModeLabel", "Script: vertical mirror");
    }
    // Reached only when no case above matches.
    return QString();
}
