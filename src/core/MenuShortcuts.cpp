/*
 * Gives each menu command its key by building a ShortcutBinding in a switch. Two helpers set the
 * usual modifiers: primary for most commands and secondaryAlt for the window toggles.
 */
#include "core/MenuShortcuts.h"

namespace {
ShortcutBinding primary(int key)
{
    ShortcutBinding binding{key};
    // The meta flag stands for the primary modifier, which is the Ctrl key here, so Key_S with it
    // reads "Ctrl+S".
    binding.meta = true;
    return binding;
}

ShortcutBinding secondaryAlt(int key)
{
    ShortcutBinding binding{key};
    // The ctrl flag in turn stands for Super.
    binding.ctrl = true;
    binding.alt = true;
    return binding;
}
} // namespace

std::optional<ShortcutBinding> menuShortcut(MenuSlot slot)
{
    switch (slot) {
    case MenuSlot::newScript:
        return primary(Qt::Key_N);
    case MenuSlot::open:
        return primary(Qt::Key_O);
    case MenuSlot::search:
        return primary(Qt::Key_F);
    case MenuSlot::settings:
        return primary(Qt::Key_Comma);
    case MenuSlot::save:
        return primary(Qt::Key_S);
    case MenuSlot::togglePrompter:
        return primary(Qt::Key_Return);
    case MenuSlot::exitPrompter:
        // No modifier is set, so Escape works alone.
        return ShortcutBinding{Qt::Key_Escape};
    case MenuSlot::rewindPrompter:
        return primary(Qt::Key_R);
    case MenuSlot::increaseFontSize:
        return primary(Qt::Key_Equal);
    case MenuSlot::decreaseFontSize:
        return primary(Qt::Key_Minus);
    case MenuSlot::minimizeWindow:
        return primary(Qt::Key_M);
    case MenuSlot::zoomWindow: {
        ShortcutBinding binding = primary(Qt::Key_Equal);
        // Shares the equals key with increaseFontSize; the added flag is what tells the two apart.
        binding.ctrl = true;
        return binding;
    }
    case MenuSlot::closeWindow:
        return primary(Qt::Key_W);
    case MenuSlot::toggleAlwaysOnTop:
        return secondaryAlt(Qt::Key_T);
    case MenuSlot::toggleTopStrip:
        return secondaryAlt(Qt::Key_D);
    case MenuSlot::toggleOutputClickThrough:
        return secondaryAlt(Qt::Key_P);
    case MenuSlot::quickEdit:
        // Falls out to the empty result, so callers must test the optional before reading it.
        break;
    }
    return std::nullopt;
}
