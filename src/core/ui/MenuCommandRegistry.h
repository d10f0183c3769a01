#pragma once
// The one registry through which screens offer their menu commands. Each screen registers a
// MenuCommandHandlers record under an owner of its choice (compared by identity) while it is
// shown; the registry publishes the merge that the menu bar and the keys use:
// for every slot the last registered record's callback when present, else the first one's.
// Records between the first and the last are never consulted.
//
//   auto registry = container.notifier(menuCommandRegistryProvider);
//   registry->registerMenuCommands(this, handlers);          // again: replaces, keeps position
//   registry->unregisterMenuCommandsLater(this);              // from a destructor
//   container.listen(menuCommandRegistryProvider, [](auto &, const MenuCommandHandlers &merged) {...});
#include "core/MenuCommandHandlers.h"
#include "core/Providers.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class MenuCommandRegistry : public Notifier<MenuCommandHandlers>,
                            public std::enable_shared_from_this<MenuCommandRegistry>
{
public:
    // modalDialog: the dialog the record serves; while a modal dialog is up, the menu keys run
    // only slots of a record registered for that dialog.
    void registerMenuCommands(const void *owner, const MenuCommandHandlers &handlers, QWidget *modalDialog = nullptr);
    void unregisterMenuCommands(const void *owner);
    // Removes at once; publishes on the next turn of the event loop, unless the registry is gone.
    void unregisterMenuCommandsLater(const void *owner);
    MenuCommandHandlers mergedMenuCommandHandlers() const;

    int recordCount() const { return int(m_records.size()); }
    bool isRegistered(const void *owner) const;
    // Position of the owner's record in registration order, -1 when absent.
    int indexOf(const void *owner) const;
    // The record registered for this dialog, when the last record serves it.
    const MenuCommandHandlers *recordForModalDialog(const QWidget *dialog) const;

protected:
    MenuCommandHandlers build() override { return MenuCommandHandlers::empty(); }

private:
    struct Record {
        const void *owner;
        MenuCommandHandlers handlers;
        QPointer<QWidget> modalDialog;
    };
    bool remove(const void *owner);
    std::vector<Record> m_records;
};

MenuCommandHandlers mergeMenuCommandHandlers(const MenuCommandHandlers &first, const MenuCommandHandlers &last);

inline const NotifierProvider<MenuCommandRegistry> menuCommandRegistryProvider("menuCommandRegistryProvider");
