// The keyboard in a question whose other answers destroy work: it starts on Cancel, the ring is
// drawn around the focused button, and Enter answers with the button the ring shows.
#include "core/ui/CancelFirstFocus.h"

#include "support/Screenshots.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Question {
    QDialog dialog;
    QLineEdit *field = new QLineEdit(&dialog);
    // Delete first in the focus chain, as a button box puts it on this desktop.
    QPushButton *remove = new QPushButton(QStringLiteral("Delete"), &dialog);
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    QSignalSpy removed{remove, &QPushButton::clicked};
    QSignalSpy cancelled{cancel, &QPushButton::clicked};
    CancelFirstFocus *focus = nullptr;

    Question()
    {
        auto *row = new QHBoxLayout(&dialog);
        row->addWidget(field);
        row->addWidget(remove);
        row->addWidget(cancel);
        remove->setDefault(true); // what a question built carelessly might say
        focus = CancelFirstFocus::install(&dialog, cancel);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    bool ringAround(QPushButton *button)
    {
        return waitUntil([&] {
            return focus->ringedButton() == button && focus->isVisible() &&
                   focus->geometry().contains(button->geometry().adjusted(-2, -2, 2, 2));
        });
    }
};
} // namespace

TEST(CancelFirstFocusTest, StartsOnCancelAndSpaceCancels)
{
    Question q;
    EXPECT_EQ(QApplication::focusWidget(), q.cancel);
    EXPECT_TRUE(q.ringAround(q.cancel));
    EXPECT_TRUE(q.cancel->isDefault());
    EXPECT_FALSE(q.remove->isDefault());
    saveScreenshot(&q.dialog, QStringLiteral("cancel-first-focus.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(q.cancelled.size(), 1);
    EXPECT_EQ(q.removed.size(), 0);
}

TEST(CancelFirstFocusTest, EnterAnswersWithTheButtonTheRingShows)
{
    Question q;
    // Tab to Delete: the ring follows, and Enter deletes, as the ring says.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), q.field);
    EXPECT_TRUE(waitUntil([&] { return !q.focus->isVisible(); }));
    // In the text field nothing is ringed and Enter answers Cancel.
    QTest::keyClick(q.field, Qt::Key_Return);
    EXPECT_EQ(q.cancelled.size(), 1);
    q.remove->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(q.ringAround(q.remove));
    QTest::keyClick(q.remove, Qt::Key_Return);
    EXPECT_EQ(q.removed.size(), 1);
    EXPECT_EQ(q.cancelled.size(), 1);
}
