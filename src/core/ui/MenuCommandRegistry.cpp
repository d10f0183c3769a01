/*
 * Keeps the screens' command records in registration order and publishes one merged record through
 * setState whenever a record is added, replaced or removed. The merge draws on the two ends of the
 * list.
 */
#include "core/ui/MenuCommandRegistry.h"

#include <QTimer>

MenuCommandHandlers mergeMenuCommandHandlers(const MenuCommandHandlers &first, const MenuCommandHandlers &last)
{
    MenuCommandHandlers merged;
    // Slots are chosen one by one, so a last record that fills only save leaves the other slots to
    // the first.
    for (MenuSlot which : allMenuSlots)
        merged.slot(which) = last.has(which) ? last.slot(which) : first.slot(which);
    return merged;
}

MenuCommandHandlers MenuCommandRegistry::mergedMenuCommandHandlers() const
{
    if (m_records.empty())
        return MenuCommandHandlers::empty();
    // With a single record both ends are the same, and the merge equals that record.
    return mergeMenuCommandHandlers(m_records.front().handlers, m_records.back().handlers);
}

void MenuCommandRegistry::registerMenuCommands(const void *owner, const MenuCommandHandlers &handlers,
                                               QWidget *modalDialog)
{
    // Replacing in place keeps the order, so an owner that registers again does not become the
    // last record and take over slots.
    const int index = indexOf(owner);
    if (index >= 0)
        m_records[size_t(index)] = Record{owner, handlers, modalDialog};
    else
        m_records.push_back(Record{owner, handlers, modalDialog});
    setState(mergedMenuCommandHandlers());
}

bool MenuCommandRegistry::remove(const void *owner)
{
    const int index = indexOf(owner);
    if (index < 0)
        return false;
    m_records.erase(m_records.begin() + index);
    return true;
}

void MenuCommandRegistry::unregisterMenuCommands(const void *owner)
{
    if (remove(owner))
        setState(mergedMenuCommandHandlers());
}

void MenuCommandRegistry::unregisterMenuCommandsLater(const void *owner)
{
    // The record leaves the list at once, so any later merge is free of the owner's callbacks; the
    // state published before stays until the timer fires.
    if (!remove(owner))
        return;
    // A weak pointer keeps the pending timer from prolonging the registry's life.
    std::weak_ptr<MenuCommandRegistry> weak = weak_from_this();
    QTimer::singleShot(0, [weak] {
        if (auto registry = weak.lock(); registry && registry->mounted())
            registry->setState(registry->mergedMenuCommandHandlers());
    });
}

bool MenuCommandRegistry::isRegistered(const void *owner) const
{
    return indexOf(owner) >= 0;
}

int MenuCommandRegistry::indexOf(const void *owner) const
{
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].owner == owner)
            return int(i);
    }
    return -1;
}

const MenuCommandHandlers *MenuCommandRegistry::recordForModalDialog(const QWidget *dialog) const
{
    // Only the last record is looked at, so a dialog's record is not found once another owner
    // registers after it. The returned pointer lies inside m_records and must not be kept across a
    // registration or removal.
    if (m_records.empty() || !dialog || m_records.back().modalDialog != dialog)
        return nullptr;
    return &m_records.back().handlers;
}
