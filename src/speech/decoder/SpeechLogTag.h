#pragma once
// The tag of every log line of the speech area, the decode worker's included.
#include <QString>

inline const QString speechTag = QStringLiteral("Speech");
