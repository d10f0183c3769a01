// The microphone explanation dialog: its texts, "Continue" and "Not now" by click, Escape.
#include "core/AsyncSupport.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include "teleprompter/session/ui/MicrophoneExplanationDialog.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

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
        auto *dialog = window.findChild<MicrophoneExplanationDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Microphone access needed"));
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
        ASSERT_TRUE(waitUntilFinished(answer));
        EXPECT_EQ(answer.result(), c.expected);
        ASSERT_TRUE(waitUntil([&] { return window.findChild<MicrophoneExplanationDialog *>() == nullptr; }));
    }
}

} // namespace
