/*
 * Checks who gets a key press: the focused control, the shortcut scope around the page, or a
 * dialog. Each test builds a real window, moves the focus, sends keys through QTest and then reads
 * the counters that the scope's handlers raise. Focus depends on the window being active, so the
 * tests wait for activation before they type.
 */
#include "core/ui/DesktopShortcutScope.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A page in a shortcut scope whose record fills the prompter slots.
struct ScopedPage {
    // The widgets below end up in this window's parent chain, so the raw pointers stay valid as
    // long as the struct does.
    QWidget window;
    DesktopShortcutScope *scope = nullptr;
    QWidget *page = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    int toggles = 0, exits = 0, larger = 0, quickEdits = 0;

    ScopedPage()
    {
        MenuCommandHandlers handlers;
        // The handlers capture this and count into this very object, so it must stay where it was
        // built.
        handlers.onTogglePrompter = [this] { ++toggles; };
        handlers.onExitPrompter = [this] { ++exits; };
        handlers.onIncreaseFontSize = [this] { ++larger; };
        handlers.onQuickEdit = [this] { ++quickEdits; };
        auto *layout = new QVBoxLayout(&window);
        scope = new DesktopShortcutScope(handlers, PrompterShortcutTexts(), &window);
        layout->addWidget(scope);
        page = new QWidget;
        page->setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(page);
        field = new QLineEdit(page);
        button = new QPushButton(QStringLiteral("Button"), page);
        column->addWidget(field);
        column->addWidget(button);
        scope->setChild(page);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};
} // namespace

TEST(KeyRoutingTest, TypingKeysStayWithTextFieldsAndControls)
{
    ScopedPage p;
    QSignalSpy clicks(p.button, &QPushButton::clicked);

    p.field->setFocus();
    QTest::keyClick(p.field, Qt::Key_Space);
    QTest::keyClick(p.field, Qt::Key_E);
    // Ctrl+= types nothing, yet the field still holds it back from the scope: the text stays " e"
    // and larger stays 0.
    QTest::keyClick(p.field, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(p.field->text(), QStringLiteral(" e"));
    EXPECT_EQ(p.toggles, 0);
    EXPECT_EQ(p.quickEdits, 0);
    EXPECT_EQ(p.larger, 0);

    p.page->setFocus();
    QTest::keyClick(p.page, Qt::Key_Space);
    QTest::keyClick(p.page, Qt::Key_E);
    QTest::keyClick(p.page, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(p.toggles, 1);
    EXPECT_EQ(p.quickEdits, 1);
    EXPECT_EQ(p.larger, 1);

    // A focused button takes its own Space.
    p.button->setFocus();
    QTest::keyClick(p.button, Qt::Key_Space);
    EXPECT_EQ(p.toggles, 1);
    EXPECT_EQ(clicks.count(), 1);

    // Held down, the shortcut fires again on every repeat.
    p.page->setFocus();
    QTest::keyPress(p.page, Qt::Key_Space);
    // The last argument marks the press as an auto-repeat. The counter stood at 1, the first press
    // makes it 2 and this repeat 3; the release adds nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(p.page, &repeat);
    QTest::keyRelease(p.page, Qt::Key_Space);
    EXPECT_EQ(p.toggles, 3);
}

TEST(KeyRoutingTest, ClearedShortcutFallsBackToSpaceWithoutGuard)
{
    ScopedPage p;
    PrompterShortcutTexts texts;
    // An empty text does not switch the command off. Space still toggles, but now even a focused
    // button loses it, the reverse of the default case above: one toggle and no click.
    texts.togglePrompter = QString();
    p.scope->setShortcuts(texts);
    QSignalSpy clicks(p.button, &QPushButton::clicked);
    p.button->setFocus();
    QTest::keyClick(p.button, Qt::Key_Space);
    EXPECT_EQ(p.toggles, 1);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(KeyRoutingTest, NothingFocusedStillReachesTheShownScope)
{
    ScopedPage p;
    p.window.setFocus();
    // The key goes to the window itself, which lies outside the scope, and the scope still has to
    // pick it up.
    QTest::keyClick(&p.window, Qt::Key_Space);
    EXPECT_EQ(p.toggles, 1);
}

TEST(KeyRoutingTest, EscapeClosesTheDialogFirst)
{
    ScopedPage p;
    auto *dialog = new QDialog(&p.window);
    auto *dialogField = new QLineEdit(dialog);
    // open() returns at once, unlike exec(), so the test can go on to send keys while the dialog
    // is up.
    dialog->open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialogField->setFocus();
    QTest::keyClick(dialogField, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(p.exits, 0);

    // With the dialog closed and the page focused again, the same key now reaches the scope's exit
    // handler.
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    p.page->setFocus();
    QTest::keyClick(p.page, Qt::Key_Escape);
    EXPECT_EQ(p.exits, 1);

    // A scope that lies on a dialog closes that dialog rather than running its slot.
    QDialog hostDialog(&p.window);
    auto *layout = new QVBoxLayout(&hostDialog);
    int dialogExits = 0;
    MenuCommandHandlers handlers;
    handlers.onExitPrompter = [&dialogExits] { ++dialogExits; };
    auto *scope = new DesktopShortcutScope(handlers, PrompterShortcutTexts(), &hostDialog);
    auto *inner = new QLineEdit;
    scope->setChild(inner);
    layout->addWidget(scope);
    hostDialog.open();
    hostDialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hostDialog));
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_Escape);
    EXPECT_FALSE(hostDialog.isVisible());
    EXPECT_EQ(dialogExits, 0);
}
