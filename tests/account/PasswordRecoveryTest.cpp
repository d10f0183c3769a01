// The Reset Password dialog opened by a recovery link, driven by keys and clicks.
#include "AccountFixture.h"
#include "account/ui/AccountMessages.h"
#include "account/ui/PasswordRecoveryListener.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Puts a recovery listener around a plain label in a shown window and opens its reset dialog,
// either through a recovery link handled by the auth client or by calling the listener directly.
// SetUp registers one user and builds the window; emitRecovery raises the event, and fill types
// into both fields and clicks confirm. The tests then read the dialog's error text, the requests
// the host recorded and the user's stored password. fill works on the listener's current dialog,
// so one must be open before it is called.
struct PasswordRecoveryTest : AccountFixture {
    QWidget window;
    PasswordRecoveryListener *listener = nullptr;
    const QString email = QStringLiteral("ada@example.com");

    void SetUp() override
    {
        AccountFixture::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that function. Without
        // this check the lines below would go on to use auth and backend from an unfinished
        // fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        auth->addUser(email, QStringLiteral("secret1"));
        auto *layout = new QVBoxLayout(&window);
        listener = new PasswordRecoveryListener(new QLabel(QStringLiteral("home")), backend->sharedAuth());
        layout->addWidget(listener);
        window.resize(800, 600);
        window.show();
    }
    void emitRecovery()
    {
        AuthClient &client = backend->auth();
        waitFor(client.handleLink(auth->recoveryLink(email)));
    }
    // Clears both fields first, because key clicks add to the text already there. The click does
    // not wait for a submitted request, so callers that expect the backend's answer wait for it
    // themselves.
    void fill(const QString &password, const QString &confirmation)
    {
        ResetPasswordDialog *dialog = listener->dialog();
        dialog->newPasswordField()->clear();
        QTest::keyClicks(dialog->newPasswordField(), password);
        dialog->confirmationField()->clear();
        QTest::keyClicks(dialog->confirmationField(), confirmation);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
};

} // namespace

TEST_F(PasswordRecoveryTest, TwoRecoveryEventsOpenOneDialog)
{
    emitRecovery();
    ASSERT_TRUE(listener->isDialogShowing());
    ResetPasswordDialog *first = listener->dialog();
    emitRecovery();
    EXPECT_EQ(listener->dialog(), first);
    // The pointer check alone would miss a second dialog that the listener does not track;
    // counting the window's children finds it.
    EXPECT_EQ(window.findChildren<ResetPasswordDialog *>().size(), 1);
    EXPECT_TRUE(first->isModal());
}

TEST_F(PasswordRecoveryTest, ChecksLengthThenEqualityWithoutTrimming)
{
    emitRecovery();
    ResetPasswordDialog *dialog = listener->dialog();
    // The second case breaks both rules: "abcde" has 5 characters and differs from "xyz".
    // Expecting the length message there fixes the order of the checks. "abcdef" has 6, passes the
    // length check and fails on the last letter only.
    struct Case {
        const char *password;
        const char *confirmation;
        const char *error;
    } cases[] = {
        {"abcde", "abcde", "Password must be at least 6 characters"},
        {"abcde", "xyz", "Password must be at least 6 characters"},
        {"abcdef", "abcdeg", "Passwords do not match"},
    };
    for (const auto &c : cases) {
        fill(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation));
        EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.error)) << c.password;
    }
    for (const TestRequest &request : hosts.primary.requests())
        EXPECT_NE(request.method, QByteArray("PUT")) << "nothing is sent before both checks pass";
    saveScreenshot(dialog, QStringLiteral("reset-password-dialog.png"));

    // Six blanks are a password like any other.
    fill(QStringLiteral("      "), QStringLiteral("      "));
    ASSERT_TRUE(waitUntil([&] { return !listener->isDialogShowing(); }));
    EXPECT_EQ(auth->user(email)->password, QStringLiteral("      "));
    EXPECT_EQ(currentAccountMessage(listener),
              QStringLiteral("Password updated. Please sign in with your new password."));
    EXPECT_TRUE(backend->auth().currentSession()); // still signed in
}

TEST_F(PasswordRecoveryTest, WithoutASessionTheDialogSaysSoAndStaysOpen)
{
    // Opened without a link, so no session exists and the submit has to fail.
    listener->showPasswordResetDialog();
    ASSERT_TRUE(listener->dialog());
    fill(QStringLiteral("secret2"), QStringLiteral("secret2"));
    ASSERT_TRUE(waitUntil([&] { return !listener->dialog()->isSubmitting(); }));
    EXPECT_EQ(listener->dialog()->errorText(), QStringLiteral("Auth session missing!"));
    EXPECT_TRUE(listener->isDialogShowing());
    EXPECT_EQ(listener->dialog()->newPasswordField()->text(), QStringLiteral("secret2"));
}

TEST_F(PasswordRecoveryTest, CancelClosesAndTheNextEventStartsEmpty)
{
    emitRecovery();
    QTest::keyClicks(listener->dialog()->newPasswordField(), QStringLiteral("typed"));
    QTest::mouseClick(listener->dialog()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(listener->isDialogShowing());
    QCoreApplication::processEvents();
    emitRecovery();
    ASSERT_TRUE(listener->isDialogShowing());
    EXPECT_EQ(listener->dialog()->newPasswordField()->text(), QString());
}
