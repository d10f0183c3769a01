#pragma once
// The commands behind the menu bar and the in-window keys. A screen fills the slots it can
// serve; an empty slot means the command is not available now (its menu item is disabled).
#include <array>
#include <functional>

using MenuCommand = std::function<void()>;

enum class MenuSlot {
    newScript,
    open,
    search,
    settings,
    save,
    togglePrompter,
    exitPrompter,
    rewindPrompter,
    increaseFontSize,
    decreaseFontSize,
    quickEdit,
    minimizeWindow,
    zoomWindow,
    closeWindow,
    toggleAlwaysOnTop,
    toggleTopStrip,
    toggleOutputClickThrough,
};
inline constexpr int menuSlotCount = 17;

struct MenuCommandHandlers {
    MenuCommand onNewScript;
    MenuCommand onOpen;
    MenuCommand onSearch;
    MenuCommand onSettings;
    MenuCommand onSave;
    MenuCommand onTogglePrompter;
    MenuCommand onExitPrompter;
    MenuCommand onRewindPrompter;
    MenuCommand onIncreaseFontSize;
    MenuCommand onDecreaseFontSize;
    MenuCommand onQuickEdit;
    MenuCommand onMinimizeWindow;
    MenuCommand onZoomWindow;
    MenuCommand onCloseWindow;
    MenuCommand onToggleAlwaysOnTop;
    MenuCommand onToggleTopStrip;
    MenuCommand onToggleOutputClickThrough;

    MenuCommand &slot(MenuSlot which);
    const MenuCommand &slot(MenuSlot which) const;
    bool has(MenuSlot which) const { return bool(slot(which)); }
    // Runs the slot when it is filled; false when it is empty.
    bool run(MenuSlot which) const;
    int filledSlotCount() const;

    static const MenuCommandHandlers &empty();
};

inline constexpr std::array<MenuSlot, menuSlotCount> allMenuSlots = {
    MenuSlot::newScript,
    MenuSlot::open,
    MenuSlot::search,
    MenuSlot::settings,
    MenuSlot::save,
    MenuSlot::togglePrompter,
    MenuSlot::exitPrompter,
    MenuSlot::rewindPrompter,
    MenuSlot::increaseFontSize,
    MenuSlot::decreaseFontSize,
    MenuSlot::quickEdit,
    MenuSlot::minimizeWindow,
    MenuSlot::zoomWindow,
    MenuSlot::closeWindow,
    MenuSlot::toggleAlwaysOnTop,
    MenuSlot::toggleTopStrip,
    MenuSlot::toggleOutputClickThrough,
};
