#include "app/ui/MenuBarHost.h"
#include "core/AppLocalizations.h"
#include "core/DesktopWindowCommands.h"
#include "core/SharedPreferencesProvider.h"
#include "core/ui/DesktopShortcutScope.h"
#include "core/ui/MenuCommandRegistry.h"
#include "settings/SettingsStore.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
struct HostFixture {
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
    QLineEdit *homeField = new QLineEdit;
    MenuBarHost host{container, homeField};
    std::shared_ptr<MenuCommandRegistry> registry = container.notifier(menuCommandRegistryProvider);

    void show()
    {
        host.resize(800, 600);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    QStringList menuTexts(const QString &menu) const
    {
        QStringList texts;
        for (QAction *action : host.menuBar()->findChild<QMenu *>(menu)->actions()) {
            if (!action->isSeparator())
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return texts;
    }
};
} // namespace

TEST(MenuBarHostTest, ItemsFollowTheMergedRecordSettingsAndFlagInPlace)
{
    HostFixture f;
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-file")), (QStringList{"New Script\tCtrl+N (off)", "Open…\tCtrl+O (off)",
                                                                     "Search\tCtrl+F (off)", "Save\tCtrl+S (off)"}));
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-edit")),
              (QStringList{"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V",
                           "Select All\tCtrl+A"}));
    // The keys as people here name them: Ctrl for the primary modifier, Super for the secondary.
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-window")),
              (QStringList{"Minimize\tCtrl+M (off)", "Zoom\tCtrl+Super+= (off)", "Close Window\tCtrl+W (off)",
                           "Keep Main Window on Top\tSuper+Alt+T (off)", "Dock to Top of Screen\tSuper+Alt+D (off)",
                           "Output Window Click-through\tSuper+Alt+P (off)"}));
    EXPECT_EQ(
        f.menuTexts(QStringLiteral("menu-prompter")),
        (QStringList{"Start/Pause\tCtrl+Enter (off)", "Exit Prompter\tEsc (off)", "Rewind 15 Seconds\tCtrl+R (off)",
                     "Increase Font Size\tCtrl+= (off)", "Decrease Font Size\tCtrl+- (off)"}));
    QAction *const save = f.host.actionFor(MenuSlot::save);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    int opened = 0, home;
    MenuCommandHandlers handlers;
    handlers.onOpen = [&opened] { ++opened; };
    handlers.onToggleAlwaysOnTop = [] {};
    for (int i = 0; i < 3; ++i)
        f.registry->registerMenuCommands(&home, handlers);
    EXPECT_EQ(f.host.actionFor(MenuSlot::save), save); // updated, not rebuilt
    EXPECT_TRUE(f.host.actionFor(MenuSlot::open)->isEnabled());
    f.host.actionFor(MenuSlot::open)->trigger();
    EXPECT_EQ(opened, 1);

    f.container.notifier(settingsProvider)->toggleMainWindowAlwaysOnTop();
    f.container.notifier(mainWindowTopStripActiveProvider)->update([](bool) { return true; });
    f.container.notifier(settingsProvider)->setFloatingOutputBodyPassthrough(true);
    EXPECT_EQ(f.host.actionFor(MenuSlot::toggleAlwaysOnTop)->text(),
              QStringLiteral("✓ Keep Main Window on Top\tSuper+Alt+T"));
    EXPECT_EQ(f.host.actionFor(MenuSlot::toggleTopStrip)->text(), QStringLiteral("Restore Window\tSuper+Alt+D"));
    EXPECT_EQ(f.host.actionFor(MenuSlot::toggleOutputClickThrough)->text(),
              QStringLiteral("✓ Output Window Click-through\tSuper+Alt+P"));
    // The Window menu as it opens, the keys in their column.
    QMenu *window = f.host.menuBar()->findChild<QMenu *>(QStringLiteral("menu-window"));
    window->adjustSize();
    saveScreenshot(window, QStringLiteral("menu-window-keys.png"));
}

TEST(MenuBarHostTest, KeysRunOnceThroughMenuOrScope)
{
    HostFixture f;
    // A page of its own (like the editor) in a scope that fills only Save.
    int saves = 0, editor;
    MenuCommandHandlers pageRecord;
    pageRecord.onSave = [&saves] { ++saves; };
    auto *scope = new DesktopShortcutScope(pageRecord, PrompterShortcutTexts());
    auto *field = new QLineEdit;
    scope->setChild(field);
    f.host.layout()->addWidget(scope);
    f.show();
    field->setFocus();

    f.registry->registerMenuCommands(&editor, pageRecord);
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    f.registry->unregisterMenuCommands(&editor); // the menu item is disabled now
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 2);

    // Edit items act on the focused field.
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));

    // Home scope: Space is bound to an empty slot and reaches the field; unclaimed Esc runs the menu.
    int exits = 0, prompter;
    MenuCommandHandlers prompterRecord;
    prompterRecord.onExitPrompter = [&exits] { ++exits; };
    f.registry->registerMenuCommands(&prompter, prompterRecord);
    f.homeField->setFocus();
    QTest::keyClick(f.homeField, Qt::Key_Space);
    EXPECT_EQ(f.homeField->text(), QStringLiteral(" "));
    QTest::keyClick(f.homeField, Qt::Key_Escape);
    EXPECT_EQ(exits, 1);
}

TEST(MenuBarHostTest, ModalDialogsGetOnlyTheirOwnMenuSlot)
{
    HostFixture f;
    f.show();
    int homeOpens = 0, dialogSaves = 0, home, quickEditor;
    MenuCommandHandlers homeRecord;
    homeRecord.onOpen = [&homeOpens] { ++homeOpens; };
    f.registry->registerMenuCommands(&home, homeRecord);

    QDialog dialog(&f.host);
    auto *field = new QLineEdit(&dialog);
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(homeOpens, 0);

    MenuCommandHandlers dialogRecord;
    dialogRecord.onSave = [&dialogSaves] { ++dialogSaves; };
    f.registry->registerMenuCommands(&quickEditor, dialogRecord, &dialog);
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogSaves, 1);
    EXPECT_EQ(homeOpens, 0);
}

TEST(MenuBarHostTest, AHostWhoseBarTheWindowReplacedLeavesItsMenusAlone)
{
    // A failed start's host stays in the gate, hidden, once the home's host has shown.
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
    QMainWindow window;
    auto *pages = new QStackedWidget;
    window.setCentralWidget(pages);
    auto *failure = new MenuBarHost(container, new QWidget);
    pages->addWidget(failure);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.menuBar(), failure->menuBar());

    auto *home = new MenuBarHost(container, new QWidget);
    pages->addWidget(home);
    pages->setCurrentWidget(home);
    EXPECT_EQ(window.menuBar(), home->menuBar());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(failure->menuBar(), nullptr);
    EXPECT_EQ(failure->actionFor(MenuSlot::open), nullptr);

    // Later changes reach the home's menus only.
    int owner;
    MenuCommandHandlers handlers;
    handlers.onOpen = [] {};
    container.notifier(menuCommandRegistryProvider)->registerMenuCommands(&owner, handlers);
    container.notifier(settingsProvider)->toggleMainWindowAlwaysOnTop();
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(failure, &languageChange);
    EXPECT_TRUE(home->actionFor(MenuSlot::open)->isEnabled());
}

TEST(MenuBarHostTest, SimplifiedChineseMenusWithTheWindowKeptOnTop)
{
    HostFixture f;
    f.container.notifier(settingsProvider)->toggleMainWindowAlwaysOnTop();
    setAppLocalizations(&f.host, SimplifiedChineseLocalizations::instance());
    QStringList titles;
    for (QAction *menu : f.host.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"Oratelle", "文件", "编辑", "提词器", "窗口"}));
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-window")).mid(3),
              (QStringList{"✓ 始终置顶主窗\tSuper+Alt+T (off)", "贴顶到屏幕顶部\tSuper+Alt+D (off)",
                           "输出窗正文穿透\tSuper+Alt+P (off)"}));
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-file")).value(3), QStringLiteral("保存\tCtrl+S (off)"));
    for (const QString &item : f.menuTexts(QStringLiteral("menu-prompter")))
        EXPECT_TRUE(item.endsWith(QStringLiteral(" (off)"))) << item.toStdString();
    EXPECT_EQ(f.menuTexts(QStringLiteral("menu-edit")),
              (QStringList{"撤销\tCtrl+Z", "重做\tCtrl+Shift+Z", "剪切\tCtrl+X", "复制\tCtrl+C", "粘贴\tCtrl+V",
                           "全选\tCtrl+A"}));
}
