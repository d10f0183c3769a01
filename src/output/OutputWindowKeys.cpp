/*
 * Maps a key press to a command name or a window move, without acting on it. An action carries one
 * or the other: commands have a zero move, moves an empty command.
 */
#include "output/OutputWindowKeys.h"

namespace {
constexpr double kArrowStep = 10;

OutputKeyAction command(const char *name)
{
    return OutputKeyAction{QString::fromLatin1(name), QPointF()};
}
} // namespace

std::optional<OutputKeyAction> outputKeyAction(int key, Qt::KeyboardModifiers modifiers, bool floating,
                                               OutputKeyFocus focus)
{
    // Only these three modifiers are refused, so a keypad key, which Qt marks with its own
    // modifier, still gets through.
    if (modifiers & (Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier))
        return std::nullopt;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!floating)
            return std::nullopt;
        // Qt's y grows downwards, so Up gives (0, -10) and Left gives (-10, 0).
        const double dx = key == Qt::Key_Left ? -kArrowStep : key == Qt::Key_Right ? kArrowStep : 0;
        const double dy = key == Qt::Key_Up ? -kArrowStep : key == Qt::Key_Down ? kArrowStep : 0;
        return OutputKeyAction{QString(), QPointF(dx, dy)};
    }
    case Qt::Key_Space:
        if (ctrl || focus.inInteractiveControl)
            return std::nullopt;
        return command("playPause");
    case Qt::Key_Escape:
        if (ctrl)
            return std::nullopt;
        return command("closeOutput");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ctrl)
            return std::nullopt;
        return command("playPause");
    case Qt::Key_R:
        if (!ctrl)
            return std::nullopt;
        return command("rewind");
    case Qt::Key_Equal:
    // With Shift refused above, Key_Plus gets here only from a keypad or a layout that types plus
    // without Shift.
    case Qt::Key_Plus:
        if (!ctrl || focus.inTextField)
            return std::nullopt;
        return command("fontIncrease");
    case Qt::Key_Minus:
        if (!ctrl || focus.inTextField)
            return std::nullopt;
        return command("fontDecrease");
    default:
        return std::nullopt;
    }
}
