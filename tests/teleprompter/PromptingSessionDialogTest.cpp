// The session's dialogs: the microphone explanation ("Continue" and "Not now" by click, Escape)
// and the question before the stop ends a recording ("Confirm", "Cancel", Escape).
#include "core/AsyncSupport.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include "teleprompter/session/ui/MicrophoneExplanationDialog.h"
#include "teleprompter/session/ui/StopRecordingDialog.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The dialog is asked for without blocking: ask() returns a future, so the test can press a button
// while the question is open and read the answer afterwards. All three cases share one window.
TEST(PromptingSessionDialog, ContinueAcceptsEverythingElseDeclines)
{
    QWidget window;
    window.resize(640, 400);
    window.show();
    const QString purpose = QStringLiteral("voice-follow prompting");
    struct Case {
        const char *name;
        bool expected;
    } cases[] = {{"continue", true}, {"not now", false}, {"escape", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFuture<bool> answer = MicrophoneExplanationDialog::ask(&window, purpose);
        // The dialog is a child of the window, which is how the test gets hold of it, as ask()
        // hands back just the future.
        auto *dialog = window.findChild<MicrophoneExplanationDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Microphone access needed"));
        // The purpose passed to ask() appears inside the first sentence of the body.
        EXPECT_EQ(dialog->bodyText(),
                  QStringLiteral("Oratelle needs microphone access for voice-follow prompting. It is only enabled when "
                                 "you tap the related feature and is not collected in the background."));
        if (c.expected) {
            saveScreenshot(dialog, QStringLiteral("prompting-session-microphone-dialog.png"));
            QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
        } else if (QByteArray(c.name) == "not now") {
            QTest::mouseClick(dialog->notNowButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // The wait comes before result(), which would block on an unfinished future and so keep
        // the dialog's events from being handled.
        ASSERT_TRUE(waitUntilFinished(answer));
        EXPECT_EQ(answer.result(), c.expected);
        // The next case looks the dialog up by type, so the old one must be gone first, or it
        // could be found in place of the new one.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<MicrophoneExplanationDialog *>() == nullptr; }));
    }
}

TEST(PromptingSessionDialog, StopRecordingOnlyConfirmStops)
{
    QWidget window;
    window.resize(640, 400);
    window.show();
    // A null button name stands for the Escape key; the other names are the object names by which
    // the buttons are looked up.
    struct Case {
        const char *name;
        const char *button; // none: Escape
        bool expected;
    } cases[] = {{"confirm", "prompter-stop-recording-confirm", true},
                 {"cancel", "prompter-stop-recording-cancel", false},
                 {"escape", nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFuture<bool> answer = askToStopRecording(&window);
        // The question is a plain QDialog, so it is found by its object name and not by a type of
        // its own.
        auto *dialog = window.findChild<QDialog *>(QStringLiteral("prompter-stop-recording-dialog"));
        ASSERT_NE(dialog, nullptr);
        // Clicks and keys are sent once the dialog is on screen.
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_TRUE(dialog->isModal());
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        // The whole list is compared, so an extra label or a changed order fails as well.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Stop recording?"),
                                      QStringLiteral("The current video will be saved. Stop recording now?")}));
        if (c.button) {
            auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            if (c.expected)
                saveScreenshot(dialog, QStringLiteral("prompting-session-stop-recording-dialog.png"));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        ASSERT_TRUE(waitUntilFinished(answer));
        EXPECT_EQ(answer.result(), c.expected);
        // Any dialog left on the window counts here, so the next case starts with none.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<QDialog *>() == nullptr; }));
    }
}

// Whoever waits for the answer must get one even when the window is closed under the question. The
// window is held by a unique_ptr so that the test can destroy it at that moment.
TEST(PromptingSessionDialog, StopRecordingAnswersNoWhenItsPageGoes)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    QFuture<bool> answer = askToStopRecording(window.get());
    ASSERT_NE(window->findChild<QDialog *>(QStringLiteral("prompter-stop-recording-dialog")), nullptr);
    // Destroying the window deletes the dialog as its child, with no button pressed. The future
    // must still finish, and with false, so the recording is not stopped by accident.
    window.reset();
    ASSERT_TRUE(waitUntilFinished(answer));
    EXPECT_FALSE(answer.result());
}

} // namespace
