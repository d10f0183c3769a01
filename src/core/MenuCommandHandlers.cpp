/*
 * Finds, runs and counts the commands a screen has put in its record. Everything goes through
 * slot(), which maps each MenuSlot to its member, so a new command needs an enumerator, a member,
 * a case there and an entry in allMenuSlots.
 */
#include "core/MenuCommandHandlers.h"

MenuCommand &MenuCommandHandlers::slot(MenuSlot which)
{
    switch (which) {
    case MenuSlot::newScript:
        return onNewScript;
    case MenuSlot::open:
        return onOpen;
    case MenuSlot::search:
        return onSearch;
    case MenuSlot::settings:
        return onSettings;
    case MenuSlot::save:
        return onSave;
    case MenuSlot::togglePrompter:
        return onTogglePrompter;
    case MenuSlot::exitPrompter:
        return onExitPrompter;
    case MenuSlot::rewindPrompter:
        return onRewindPrompter;
    case MenuSlot::increaseFontSize:
        return onIncreaseFontSize;
    case MenuSlot::decreaseFontSize:
        return onDecreaseFontSize;
    case MenuSlot::quickEdit:
        return onQuickEdit;
    case MenuSlot::minimizeWindow:
        return onMinimizeWindow;
    case MenuSlot::zoomWindow:
        return onZoomWindow;
    case MenuSlot::closeWindow:
        return onCloseWindow;
    case MenuSlot::toggleAlwaysOnTop:
        return onToggleAlwaysOnTop;
    case MenuSlot::toggleTopStrip:
        return onToggleTopStrip;
    case MenuSlot::toggleOutputClickThrough:
        return onToggleOutputClickThrough;
    }
    // Reached only by a value that is no enumerator; the function must still return a reference.
    return onNewScript;
}

const MenuCommand &MenuCommandHandlers::slot(MenuSlot which) const
{
    // The other overload only picks a member, so the record is not changed.
    return const_cast<MenuCommandHandlers *>(this)->slot(which);
}

bool MenuCommandHandlers::run(MenuSlot which) const
{
    // A copy: the command may replace the record it came from.
    const MenuCommand command = slot(which);
    // Calling an empty std::function would throw std::bad_function_call.
    if (!command)
        return false;
    command();
    return true;
}

int MenuCommandHandlers::filledSlotCount() const
{
    int count = 0;
    // Counts over allMenuSlots, so a slot left out of that array would not be counted.
    for (MenuSlot which : allMenuSlots)
        count += has(which) ? 1 : 0;
    return count;
}

const MenuCommandHandlers &MenuCommandHandlers::empty()
{
    // One shared record with no slot filled: run() gives false for each command.
    static const MenuCommandHandlers record;
    return record;
}
