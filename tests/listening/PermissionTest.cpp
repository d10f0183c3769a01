/*
 * Drives the microphone permission and device capability wrappers over a method channel, with a
 * handler on the host messenger giving scripted replies. Both messengers share one hub: the
 * wrappers call from the "main" side and answer() sets what the "host" side returns. A test builds
 * its wrapper, installs a reply, waits for the returned future and compares its value or its error
 * text. Unknown, null and failed replies and a channel without a handler are covered as well as
 * the expected values.
 */
#include "ListeningTestSupport.h"

#include "core/MethodChannel.h"
#include "speech/permission/DeviceCapability.h"
#include "speech/permission/MicrophonePermission.h"

#include <gtest/gtest.h>

namespace {
// For futures that are expected to succeed: an error shows up as a test failure with its text.
// Tests that expect an error wait for the future themselves and read futureError instead.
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
    // Declared before the messengers because both are constructed with it, and members are built
    // in order and destroyed in reverse.
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger engine{QStringLiteral("main"), hub};

    // The host answers every call on channel with result (a MethodResult).
    void answer(const char *channel, std::function<MethodResult(const MethodCall &)> result)
    {
        // The channel object is a temporary, so the tests rely on the handler staying registered
        // under the channel name. Calling answer() again for the same channel replaces the reply,
        // which the loops below depend on.
        MethodChannel(QString::fromLatin1(channel), &host)
            .setMethodCallHandler(
                [result](const MethodCall &call, MethodResultCallback respond) { respond(result(call)); });
    }
};

TEST_F(PermissionChannelTest, StatusRepliesMapToStatuses)
{
    MicrophonePermission permission(&engine);
    const struct {
        QVariant reply;
        MicrophonePermissionStatus status;
    } cases[] = {
        {QStringLiteral("notDetermined"), MicrophonePermissionStatus::notDetermined},
        {QStringLiteral("authorized"), MicrophonePermissionStatus::authorized},
        {QStringLiteral("restricted"), MicrophonePermissionStatus::restricted},
        {QStringLiteral("denied"), MicrophonePermissionStatus::denied},
        {QStringLiteral("unknown"), MicrophonePermissionStatus::denied},
        {QVariant(), MicrophonePermissionStatus::denied},
    };
    for (const auto &c : cases) {
        // The handler holds c by reference, so its calls must finish within this iteration;
        // awaiting both futures sees to that. It serves both queries, so the quiet one is also
        // required to send getStatus.
        answer(microphonePermissionChannelName, [&](const MethodCall &call) {
            EXPECT_EQ(call.method, QStringLiteral("getStatus"));
            return MethodResult::success(c.reply);
        });
        EXPECT_EQ(awaitValue(permission.queryMicrophonePermission()), c.status) << c.reply.toString().toStdString();
        EXPECT_EQ(awaitValue(permission.isMicrophoneAuthorizedQuietly()),
                  c.status == MicrophonePermissionStatus::authorized);
    }

    // A null reply to the request counts as a refusal, just like false.
    for (const QVariant &reply : {QVariant(true), QVariant(false), QVariant()}) {
        answer(microphonePermissionChannelName, [&](const MethodCall &) { return MethodResult::success(reply); });
        EXPECT_EQ(awaitValue(permission.requestMicrophonePermission()), reply.isValid() && reply.toBool());
    }
}

TEST_F(PermissionChannelTest, FailuresPassOnExceptForTheQuietQuery)
{
    MicrophonePermission permission(&engine);
    // No handler at all.
    QFuture<MicrophonePermissionStatus> missing = permission.queryMicrophonePermission();
    ASSERT_TRUE(waitUntilFinished(missing));
    EXPECT_EQ(futureError(missing), QStringLiteral("No implementation found for method getStatus on channel "
                                                   "oratelle/macos_microphone_permission"));
    // The same missing handler that fails the plain query becomes a plain false here.
    EXPECT_FALSE(awaitValue(permission.isMicrophoneAuthorizedQuietly()));

    answer(microphonePermissionChannelName,
           [](const MethodCall &) { return MethodResult::error(QStringLiteral("busy"), QStringLiteral("try later")); });
    QFuture<void> settings = permission.openMicrophoneSettings();
    ASSERT_TRUE(waitUntilFinished(settings));
    // The error text is built from the code and the message of the reply, here busy and try later.
    EXPECT_EQ(futureError(settings), QStringLiteral("PlatformException(busy, try later)"));
    EXPECT_FALSE(awaitValue(permission.isMicrophoneAuthorizedQuietly()));
}

TEST_F(PermissionChannelTest, DeviceCapacityReadsKeysAndNeverFails)
{
    DeviceCapability capability(&engine);
    EXPECT_EQ(awaitValue(capability.detectDeviceCapacity()), DeviceCapacityInfo{}); // no handler
    // Unknown memory and core count do not make a device low-end.
    EXPECT_FALSE(awaitValue(capability.isLowEndDevice()));

    // Either key of a pair is accepted: memoryBytes or memory, cpuCores or coreCount. A value of
    // the wrong type, such as "lots", leaves its field unset instead of failing the call.
    const struct {
        QVariant reply;
        DeviceCapacityInfo info;
    } cases[] = {
        {QVariantMap{{"memoryBytes", 8LL << 30}, {"cpuCores", 8}}, {8LL << 30, 8}},
        {QVariantMap{{"memory", 4096}, {"coreCount", 2}}, {4096, 2}},
        {QVariantMap{{"memoryBytes", "lots"}}, {}},
        {QVariant(), {}},
    };
    for (const auto &c : cases) {
        answer(deviceInfoChannelName, [&](const MethodCall &) { return MethodResult::success(c.reply); });
        EXPECT_EQ(awaitValue(capability.detectDeviceCapacity()), c.info);
    }

    // Both limits are inclusive: 2147483648 bytes (2 GiB) is low-end and one byte more is not; 2
    // cores are low-end and 3 are not. One known value is enough to decide.
    const struct {
        DeviceCapacityInfo info;
        bool lowEnd;
    } thresholds[] = {
        {{2147483648LL, std::nullopt}, true},
        {{2147483649LL, std::nullopt}, false},
        {{std::nullopt, 2}, true},
        {{std::nullopt, 3}, false},
        {{}, false},
    };
    for (const auto &t : thresholds)
        EXPECT_EQ(isLowEndDevice(t.info), t.lowEnd);
}

} // namespace
