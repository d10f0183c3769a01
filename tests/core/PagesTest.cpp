/*
 * Checks the stack of pages and the message bar that lies over a page. Pushing a page returns a
 * future, which popping that page finishes with the value given, and an observer hears which page
 * is on top after each change. The bar's lifetime runs on fake timers, so its end can be tested to
 * the millisecond.
 */
#include "core/Timers.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "support/FakeTimerScheduler.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(NavigatorTest, PushedPagesGiveTheirResultWhenPopped)
{
    Navigator navigator;
    QStringList shown;
    navigator.setPageObserver([&shown](const QString &name) { shown << name; });
    navigator.push(new QLabel(QStringLiteral("gate")), QStringLiteral("/"));
    EXPECT_FALSE(navigator.canPop());
    navigator.pop(QStringLiteral("ignored")); // the first page stays
    EXPECT_EQ(navigator.depth(), 1);

    auto *editor = new QLabel(QStringLiteral("editor"));
    QFuture<QVariant> result = navigator.push(editor, QStringLiteral("editor_new"));
    EXPECT_TRUE(navigator.canPop());
    EXPECT_EQ(Navigator::of(editor), &navigator);
    EXPECT_NE(MessageArea::of(editor), nullptr);
    // Each page has a message area of its own, so a message shown on the editor does not land on
    // the first page.
    EXPECT_NE(MessageArea::of(editor), MessageArea::of(navigator.findChild<QLabel *>()));

    // The page may refuse.
    bool allow = false;
    navigator.setPopGuard(editor, [&allow] { return allow; });
    // A refused pop leaves the future open and the observer silent, which is why the final list
    // has no entry for it.
    EXPECT_FALSE(navigator.maybePop());
    EXPECT_FALSE(result.isFinished());
    allow = true;
    EXPECT_TRUE(navigator.maybePop());
    ASSERT_TRUE(result.isFinished());
    // maybePop() passes no value, so the future finishes with an invalid QVariant, unlike pop(42)
    // below.
    EXPECT_FALSE(result.result().isValid());

    QFuture<QVariant> second = navigator.push(new QLabel, QStringLiteral("editor_edit"));
    navigator.pop(42);
    EXPECT_EQ(second.result().toInt(), 42);
    EXPECT_EQ(shown, (QStringList{"/", "editor_new", "/", "editor_edit", "/"}));
}

TEST(MessageAreaTest, BarShowsForFourSecondsWithItsAction)
{
    // Declared before the area so that it outlives it, and set before the first message so that
    // the bar's timer is a fake one.
    FakeTimerScheduler timers;
    MessageArea area(new QWidget);
    area.setTimerScheduler(&timers);
    area.resize(600, 400);
    area.show();
    int undone = 0;
    area.showMessage(QStringLiteral("Script deleted"), QStringLiteral("Undo"), [&undone] { ++undone; });
    QFrame *bar = area.findChild<QFrame *>(QStringLiteral("snack-bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(area.currentText(), QStringLiteral("Script deleted"));
    EXPECT_GE(bar->y() + bar->height(), area.height() - 20); // at the bottom
    timers.advanceMs(3999);
    EXPECT_TRUE(area.currentBar());
    // 3999 + 1 makes 4000 ms, the moment the bar goes.
    timers.advanceMs(1);
    EXPECT_FALSE(area.currentBar());

    area.showMessage(QStringLiteral("Import Failed: x"), QStringLiteral("Retry"), [&undone] { ++undone; });
    QTest::mouseClick(area.currentBar()->findChild<QPushButton *>(QStringLiteral("snack-bar-action")), Qt::LeftButton);
    // Exactly one: the first bar ran out without calling its action, and the click called the
    // second one's once and closed that bar with no time passing.
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(area.currentBar());
}
