/*
 * Builds each flip from a scale of -1 and a shift by the view's full extent along that axis.
 */
#include "teleprompter/layout/MirrorTransform.h"

QTransform mirrorTransform(TextMirrorMode mode, const QSizeF &size)
{
    switch (mode) {
    case TextMirrorMode::horizontal:
        // x becomes width - x: in a view 800 wide, 100 maps to 700 and 700 back to 100.
        return QTransform(-1, 0, 0, 1, size.width(), 0);
    case TextMirrorMode::vertical:
        return QTransform(1, 0, 0, -1, 0, size.height());
    case TextMirrorMode::off:
        break;
    }
    return {};
}
