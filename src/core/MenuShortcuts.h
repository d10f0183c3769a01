#pragma once
// The key of each menu command, one table for the menus, the in-window shortcut map and the
// texts that name a key: Ctrl is the primary modifier here, Super the secondary one.
//
//   menuShortcut(MenuSlot::toggleOutputClickThrough)  // Super + Alt + P
//   shortcutMenuLabel(*menuShortcut(MenuSlot::save))  // "Ctrl+S"
#include "core/MenuCommandHandlers.h"
#include "core/ShortcutBinding.h"

#include <optional>

// None for a command without a key (quick edit's plain E belongs to the shortcut map alone).
std::optional<ShortcutBinding> menuShortcut(MenuSlot slot);
