#pragma once
// The log tags of the prompting session's lines: speech steps log under "Speech", the rest of
// the session (keep-awake, exit, output) under "Settings".
#include <QString>

inline const QString sessionSpeechTag = QStringLiteral("Speech");
inline const QString sessionSettingsTag = QStringLiteral("Settings");
