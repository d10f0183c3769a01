#pragma once
// Pieces of the voice-follow controller's log lines.
#include <QString>

inline const QString teleprompterLogTag = QStringLiteral("Teleprompter");

inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
