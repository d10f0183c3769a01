// Every question whose other answer destroys work (delete a script, discard changes, reset the
// settings, delete the cloud data, sign out, delete the account, stop recording) starts with the
// keyboard on Cancel, the ring drawn around it, and Space there answers Cancel.
#include "account/ui/CloudSyncDialogs.h"
#include "account/ui/DeleteAccountDialog.h"
#include "account/ui/SignOutDialog.h"
#include "app/ui/HomeActions.h"
#include "app/ui/SettingsDialogs.h"
#include "core/AppLocalizations.h"
#include "core/ui/CancelFirstFocus.h"
#include "library/ui/DiscardChangesDialog.h"
#include "teleprompter/session/ui/StopRecordingDialog.h"

#include "support/TestWait.h"
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(DestructiveQuestionsTest, KeysStartOnCancelAndSpaceCancels)
{
    ProviderContainer container;
    QWidget window;
    setAppLocalizations(&window, EnglishLocalizations::instance());
    window.resize(900, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto modal = [] { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); };
    struct Case {
        const char *question;
        std::function<void()> open;
        const char *cancelKey;
    } cases[] = {
        {"delete script", [&] { openDeleteScriptDialog(&window, QStringLiteral("Talk")); },
         "desktop-script-cancel-delete"},
        {"discard changes", [&] { askDiscardChanges(&window); }, "discard-changes-cancel"},
        {"reset settings", [&] { showResetSettingsDialog(container, &window); }, "settings-reset-cancel"},
        {"delete cloud data", [&] { showDeleteCloudDataDialog(container, &window); },
         "settings-delete-cloud-data-cancel"},
        {"sign out", [&] { showSignOutDialog(container, &window); }, "sign-out-cancel"},
        {"delete account", [&] { openDeleteAccountDialog(container, nullptr, &window); }, "delete-account-cancel"},
        {"stop recording", [&] { askToStopRecording(&window); }, "prompter-stop-recording-cancel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        c.open();
        QPointer<QDialog> dialog;
        ASSERT_TRUE(waitUntil([&] { return (dialog = modal()) && dialog->isVisible(); }));
        auto *cancel = dialog->findChild<QPushButton *>(QString::fromLatin1(c.cancelKey));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(dialog->focusWidget(), cancel);
        auto *focus = dialog->findChild<CancelFirstFocus *>();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(waitUntil([&] { return focus->ringedButton() == cancel && focus->isVisible(); }));
        int clicks = 0;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            QObject::connect(button, &QPushButton::clicked, [&clicks, button, cancel] {
                EXPECT_EQ(button, cancel) << button->objectName().toStdString();
                ++clicks;
            });
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Space);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        if (dialog)
            delete dialog.data();
    }
}
