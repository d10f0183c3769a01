#pragma once
// The flip of a mirrored prompter view about its centre: x scale -1 for horizontal, y scale -1
// for vertical, none when off. It maps the view's rectangle onto itself and is its own inverse,
// so the same transform turns a pointer position on screen into the unmirrored one.
#include "settings/TextMirrorMode.h"

#include <QSizeF>
#include <QTransform>

QTransform mirrorTransform(TextMirrorMode mode, const QSizeF &size);
