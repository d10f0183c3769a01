/*
 * Checks how menu commands from several owners are merged into one published set. Owners register
 * a record under a pointer, the registry keeps the records in order, and readers of the provider
 * see the merge. A slot is filled from the last record, or from the first if the last leaves it
 * empty. Removal can publish at once or leave that to the event loop, which drainEvents() then
 * runs.
 */
#include "core/ui/MenuCommandRegistry.h"
#include "support/FutureWaiting.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Builds handlers that log "owner:slot number" when run, so the log tells whose handler the merge
// chose. The log is held by reference and must outlive the handlers; owner and slot are copied.
MenuCommandHandlers record(QStringList &log, const QString &owner, std::initializer_list<MenuSlot> filled)
{
    MenuCommandHandlers handlers;
    for (MenuSlot slot : filled)
        handlers.slot(slot) = [&log, owner, slot] { log << QStringLiteral("%1:%2").arg(owner).arg(int(slot)); };
    return handlers;
}

// This list and the next share no slot and neither contains Save, so a filled slot in the merge
// points to one record.
const std::initializer_list<MenuSlot> homeSlots = {MenuSlot::newScript,      MenuSlot::open,
                                                   MenuSlot::search,         MenuSlot::settings,
                                                   MenuSlot::minimizeWindow, MenuSlot::zoomWindow,
                                                   MenuSlot::closeWindow,    MenuSlot::toggleAlwaysOnTop,
                                                   MenuSlot::toggleTopStrip, MenuSlot::toggleOutputClickThrough};
const std::initializer_list<MenuSlot> prompterSlots = {MenuSlot::togglePrompter,   MenuSlot::exitPrompter,
                                                       MenuSlot::rewindPrompter,   MenuSlot::increaseFontSize,
                                                       MenuSlot::decreaseFontSize, MenuSlot::quickEdit};

} // namespace

TEST(MenuCommandRegistryTest, MergeTakesTheLastRecordThenTheFirst)
{
    ProviderContainer container;
    auto registry = container.notifier(menuCommandRegistryProvider);
    EXPECT_EQ(container.read(menuCommandRegistryProvider).filledSlotCount(), 0);

    QStringList log;
    // Only the addresses matter, as distinct owner keys; the values are never read.
    int home, prompter, quickEditor;
    registry->registerMenuCommands(&home, record(log, "home", homeSlots));
    registry->registerMenuCommands(&prompter, record(log, "prompter", prompterSlots));
    MenuCommandHandlers merged = container.read(menuCommandRegistryProvider);
    merged.run(MenuSlot::togglePrompter);
    merged.run(MenuSlot::minimizeWindow);
    // togglePrompter (5) comes from the last record. That record has no minimizeWindow (11), so
    // the first one supplies it.
    EXPECT_EQ(log, (QStringList{"prompter:5", "home:11"}));
    EXPECT_FALSE(merged.has(MenuSlot::save));

    // The quick editor fills only Save: the prompter in the middle is never consulted.
    registry->registerMenuCommands(&quickEditor, record(log, "quick", {MenuSlot::save}));
    merged = container.read(menuCommandRegistryProvider);
    EXPECT_TRUE(merged.has(MenuSlot::save));
    EXPECT_FALSE(merged.has(MenuSlot::togglePrompter));
    EXPECT_TRUE(merged.has(MenuSlot::minimizeWindow));

    // With the quick editor gone, the prompter is the last record again and its slots return.
    registry->unregisterMenuCommands(&quickEditor);
    EXPECT_TRUE(container.read(menuCommandRegistryProvider).has(MenuSlot::togglePrompter));
}

TEST(MenuCommandRegistryTest, ReRegisteringKeepsOneRecordInItsFirstPlace)
{
    ProviderContainer container;
    auto registry = container.notifier(menuCommandRegistryProvider);
    QStringList log;
    int home, editor;
    registry->registerMenuCommands(&home, record(log, "home", homeSlots));
    registry->registerMenuCommands(&editor, record(log, "editor", {MenuSlot::save}));
    // Each pass replaces the handlers of an existing owner. Were home moved to the end or added
    // again, the index or the count below would change.
    for (int i = 0; i < 100; ++i)
        registry->registerMenuCommands(&home, record(log, QStringLiteral("home%1").arg(i), homeSlots));
    EXPECT_EQ(registry->recordCount(), 2);
    EXPECT_EQ(registry->indexOf(&home), 0);
    container.read(menuCommandRegistryProvider).run(MenuSlot::open);
    // The last pass has i = 99 and open is slot 1, hence "home99:1". The editor is still the last
    // record but has no open, so the merge falls back to home.
    EXPECT_EQ(log, QStringList{"home99:1"});
}

TEST(MenuCommandRegistryTest, RemovalPublishesOnlyWhatWasRemovedAndLaterWhenAsked)
{
    ProviderContainer container;
    auto registry = container.notifier(menuCommandRegistryProvider);
    int publications = 0;
    ProviderSubscription subscription = container.listen(
        menuCommandRegistryProvider, [&](const MenuCommandHandlers &, const MenuCommandHandlers &) { ++publications; });
    QStringList log;
    int home, prompter, stranger;
    registry->registerMenuCommands(&home, record(log, "home", homeSlots));
    registry->registerMenuCommands(&prompter, record(log, "prompter", prompterSlots));
    EXPECT_EQ(publications, 2);
    registry->unregisterMenuCommands(&stranger);
    registry->unregisterMenuCommandsLater(&stranger);
    // Anything the removal of an unknown owner might have queued would be delivered here, so the
    // unchanged count below is conclusive.
    drainEvents();
    EXPECT_EQ(publications, 2);

    registry->unregisterMenuCommandsLater(&prompter);
    // The record leaves the registry at once, but readers keep seeing the old merge until the
    // event loop runs; only then does the third publication arrive.
    EXPECT_EQ(registry->recordCount(), 1);
    EXPECT_EQ(publications, 2);
    EXPECT_TRUE(container.read(menuCommandRegistryProvider).has(MenuSlot::togglePrompter));
    drainEvents();
    EXPECT_EQ(publications, 3);
    EXPECT_FALSE(container.read(menuCommandRegistryProvider).has(MenuSlot::togglePrompter));
}

TEST(MenuCommandRegistryTest, LaterRemovalIsSkippedOnceTheRegistryIsGone)
{
    // Declared outside the block so that the owner's address is still valid after the container
    // has gone.
    int home;
    {
        ProviderContainer container;
        auto registry = container.notifier(menuCommandRegistryProvider);
        QStringList log;
        registry->registerMenuCommands(&home, record(log, "home", homeSlots));
        // This leaves a publication queued when the container is destroyed at the end of the
        // block.
        registry->unregisterMenuCommandsLater(&home);
    }
    drainEvents(); // must not touch the disposed registry
    SUCCEED();
}
