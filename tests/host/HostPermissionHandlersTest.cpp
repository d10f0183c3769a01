// The host's answers on the microphone-permission channel, as the main engine reads them.
#include "host/LinuxMicrophonePermissionHandler.h"
#include "speech/permission/MicrophonePermission.h"

#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {
template<class T>
T awaitValue(QFuture<T> future)
{
    EXPECT_TRUE(waitUntilFinished(future));
    EXPECT_EQ(futureError(future), QString());
    return future.result();
}

class PermissionChannelTest : public ::testing::Test
{
protected:
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger engine{QStringLiteral("main"), hub};
};

TEST_F(PermissionChannelTest, LinuxHandlerAnswersFromTheInputDevice)
{
    QAudioDevice device; // null: no input device
    bool opens = true;
    QStringList installed;
    QStringList launched;
    LinuxMicrophoneAccess access;
    access.device = [&] { return device; };
    access.opens = [&](const QAudioDevice &) { return opens; };
    access.findProgram = [&](const QString &program) {
        return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
    };
    access.launch = [&](const QString &program, const QStringList &arguments) {
        launched.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return true;
    };
    registerLinuxMicrophonePermissionHandler(&host, access);
    MicrophonePermission permission(&engine);

    // Without a device nothing refuses access; the start reports the missing device instead.
    EXPECT_EQ(awaitValue(permission.queryMicrophonePermission()), MicrophonePermissionStatus::authorized);
    EXPECT_EQ(linuxMicrophoneStatus(access), QStringLiteral("authorized"));

    // No sound-settings program: none is offered, and opening still answers no value, never an error.
    EXPECT_FALSE(awaitValue(permission.canOpenMicrophoneSettings()));
    QFuture<void> unavailable = permission.openMicrophoneSettings();
    ASSERT_TRUE(waitUntilFinished(unavailable));
    EXPECT_EQ(futureError(unavailable), QString());
    EXPECT_TRUE(launched.isEmpty());

    installed = {QStringLiteral("pavucontrol"), QStringLiteral("gnome-control-center")};
    EXPECT_TRUE(awaitValue(permission.canOpenMicrophoneSettings()));
    ASSERT_TRUE(waitUntilFinished(permission.openMicrophoneSettings()));
    EXPECT_EQ(launched, QStringList{QStringLiteral("/usr/bin/gnome-control-center sound")});
}

TEST_F(PermissionChannelTest, WithoutTheHostsAnswerNoSettingsAreOffered)
{
    MicrophonePermission permission(&engine); // no handler on the host's end
    EXPECT_FALSE(awaitValue(permission.canOpenMicrophoneSettings()));
}

} // namespace
