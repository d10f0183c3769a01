#pragma once
// What the mirror badge, the transport bar's mirror toggle and the output's control bar call a
// mirror mode, in the current UI language.
#include "settings/TextMirrorMode.h"

#include <QString>

QString mirrorModeLabel(TextMirrorMode mode);
