// The router's checks and answers, over real channels with fake main and output engines.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Stands in for the window manager and writes each operation with its arguments into one list of
// strings, so a test can compare order, values and the absence of refused calls in a single check.
// Reading the status is not recorded.
class FakeWindowManager final : public PrompterWindowBridgeWindowManaging
{
public:
    QVariantMap outputStatus() const override { return {{QStringLiteral("mode"), QStringLiteral("floating")}}; }
    std::optional<PrompterOutputError> transitionToFloating() override
    {
        // Recorded before the result is returned, so an operation that is set to fail still shows
        // in the list.
        calls.append(QStringLiteral("transitionToFloating"));
        return failure;
    }
    std::optional<PrompterOutputError> showExternal(quint32 id) override
    {
        calls.append(QStringLiteral("showExternal %1").arg(id));
        return failure;
    }
    void closeOutput() override { calls.append(QStringLiteral("closeOutput")); }
    void setDesktopsBehavior(PrompterDesktopsBehavior behavior) override
    {
        // The entry uses the channel's method name, not the C++ one, and the behavior's name as
        // the channel spells it, such as "allSpacesAboveFullScreen".
        calls.append(QStringLiteral("setSpacesBehavior ") + desktopsBehaviorName(behavior));
    }
    void setBodyPassthrough(bool enabled) override
    {
        // QString::arg formats a bool as a number, so the entries read "setBodyPassthrough 0" or
        // "setBodyPassthrough 1".
        calls.append(QStringLiteral("setBodyPassthrough %1").arg(enabled));
    }
    void resetFloatingPosition() override { calls.append(QStringLiteral("resetFloatingPosition")); }
    bool startUserWindowDrag() override
    {
        calls.append(QStringLiteral("startUserWindowDrag"));
        // The router passes this value on as the result of "startWindowDrag".
        return true;
    }
    void moveFloatingBy(double dx, double dy) override
    {
        // Doubles are written in their shortest form, so 1.5 and -2.0 give "moveFloatingBy 1.5
        // -2".
        calls.append(QStringLiteral("moveFloatingBy %1 %2").arg(dx).arg(dy));
    }
    void resizeFloatingBy(double dx, double dy) override
    {
        calls.append(QStringLiteral("resizeFloatingBy %1 %2").arg(dx).arg(dy));
    }

    QStringList calls;
    // Empty means success. Once set, it is returned by both transitionToFloating and showExternal
    // until a test changes it.
    std::optional<PrompterOutputError> failure;
};

// Takes the map by value, so the caller's base map stays as it was and one valid map can serve
// many cases. An existing key is overwritten.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

QVariantMap without(QVariantMap map, const QString &key)
{
    map.remove(key);
    return map;
}

// A null as the channel carries it: a valid QVariant that holds nullptr. The case tables use an
// invalid QVariant() for something else, a key or argument that is not there, so the two must not
// be swapped.
const QVariant nullValue = QVariant::fromValue(nullptr);

// The router starts without a window manager; tests that need one call attachManager first, and
// the others rely on its absence.
class HostRouterTest : public ::testing::Test
{
protected:
    void attachManager() { h.bridge->router().setWindowManager(manager); }

    BridgeHarness h;
    std::shared_ptr<FakeWindowManager> manager = std::make_shared<FakeWindowManager>();
};
} // namespace

TEST_F(HostRouterTest, ShowExternalTakesOnlyChannelIntegersAsScreenId)
{
    attachManager();
    // The accepted range is that of quint32: 4294967295 is its largest value and passes,
    // 4294967296 is one more and fails. The double 3.0 is refused although it is whole, and so is
    // true, which is a bool and not an integer.
    const struct {
        QVariant screenId;
        bool accepted;
    } cases[] = {
        {3.0, false},        {qint64(4294967296), false}, {-1, false}, {true, false}, {QStringLiteral("3"), false},
        {QVariant(), false}, {qint64(4294967295), true},  {0, true},
    };
    for (const auto &c : cases) {
        // The invalid entry becomes an empty map, which tests a missing screenId rather than one
        // of the wrong type.
        const QVariantMap arguments =
            c.screenId.isValid() ? QVariantMap{{QStringLiteral("screenId"), c.screenId}} : QVariantMap{};
        const MethodResult result = h.callFromMain(QStringLiteral("showExternal"), arguments);
        if (c.accepted) {
            EXPECT_TRUE(result.isSuccess()) << c.screenId.toString().toStdString();
        } else {
            EXPECT_EQ(result.errorCode(), QStringLiteral("invalid_arguments")) << c.screenId.toString().toStdString();
            EXPECT_EQ(result.errorMessage(), QStringLiteral("showExternal requires an integer screenId."));
        }
    }
    // Two entries for eight calls: a refused id does not reach the manager, and the largest id
    // arrives without turning negative.
    EXPECT_EQ(manager->calls,
              (QStringList{QStringLiteral("showExternal 4294967295"), QStringLiteral("showExternal 0")}));

    // The id 7 passes the argument check, so this error comes from the manager. The router gives
    // it the code "output_operation_failed" and the error's own message.
    manager->failure = PrompterWindowManagerError{PrompterWindowManagerError::Case::displayIsBuiltIn, 7};
    const MethodResult failed =
        h.callFromMain(QStringLiteral("showExternal"), QVariantMap{{QStringLiteral("screenId"), 7}});
    EXPECT_EQ(failed.errorCode(), QStringLiteral("output_operation_failed"));
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("The built-in display cannot be used as an external output."));
}

TEST_F(HostRouterTest, SnapshotChecksEveryKeyAndForwardsTheMapAsReceived)
{
    // Each case changes one key of a valid snapshot, so a refusal can come from that key alone.
    // Whole doubles count as integers here, as 3.0 for protocolVersion and 2.0 in paragraphBreaks
    // show, unlike for screenId. Booleans and numbers do not stand in for each other: fontSize
    // true and isListening 1 both fail. Breaks need not be sorted, sequence may be negative, and
    // title may be empty but not missing.
    const struct {
        const char *key;
        QVariant value; // invalid: the key is removed
        bool accepted;
    } cases[] = {
        {"protocolVersion", 2, false},
        {"protocolVersion", 3.0, true},
        {"fontSize", 15.9, false},
        {"fontSize", 72, true},
        {"fontSize", true, false},
        {"lineHeight", 1, true},
        {"lineHeight", 3.01, false},
        {"isListening", 1, false},
        {"title", QVariant(), false},
        {"title", QString(), true},
        {"paragraphBreaks", QVariantList{1, 2.5}, false},
        {"paragraphBreaks", QVariantList{3, 2.0, 1}, true},
        {"textMirrorMode", QStringLiteral("diagonal"), false},
        {"textMirrorMode", nullValue, true},
        {"maxLineWidthPercent", 49, false},
        {"horizontalMargin", 160.0, true},
        {"textAlign", QStringLiteral("end"), false},
        {"sequence", -5, true},
    };
    for (const auto &c : cases) {
        const QString key = QLatin1String(c.key);
        const QVariantMap snapshot =
            c.value.isValid() ? with(validSnapshot(), key, c.value) : without(validSnapshot(), key);
        const MethodResult result = h.callFromMain(QStringLiteral("snapshot"), snapshot);
        EXPECT_EQ(result.isSuccess(), c.accepted) << c.key << " " << c.value.toString().toStdString();
        if (!c.accepted) {
            // The same message is given whichever key failed, so the case's key is printed above
            // to tell them apart.
            EXPECT_EQ(result.errorMessage(), QStringLiteral("snapshot requires versioned map arguments."));
        }
    }

    // A refusal caches nothing; an accepted map keeps keys the host does not know.
    BridgeHarness fresh;
    // Uses a new harness because the accepted cases above have already filled the cache of the
    // shared one.
    EXPECT_FALSE(fresh.callFromMain(QStringLiteral("snapshot"), with(validSnapshot(), QStringLiteral("fontSize"), 15.9))
                     .isSuccess());
    EXPECT_FALSE(fresh.bridge->relay().latestSnapshot.has_value());
    const QVariantMap extra = with(validSnapshot(), QStringLiteral("futureKey"), QStringLiteral("kept"));
    ASSERT_TRUE(fresh.callFromMain(QStringLiteral("snapshot"), extra).isSuccess());
    RecordingEndpoint &output = fresh.attachOutput();
    ASSERT_TRUE(fresh.callFromOutput(QStringLiteral("ready")).isSuccess());
    ASSERT_EQ(output.methods().last(), QStringLiteral("snapshot"));
    // The snapshot is checked but not rebuilt, so a key added by a newer main engine still reaches
    // the output. Commands are treated the other way and lose unknown keys.
    EXPECT_EQ(output.calls.last().arguments.toMap().value(QStringLiteral("futureKey")), QStringLiteral("kept"));
}

TEST_F(HostRouterTest, DeltaBeforeReadyIsAcknowledgedAndLost)
{
    RecordingEndpoint &output = h.attachOutput(false);
    // Main gets a success although nothing is delivered, so a successful answer to "delta" does
    // not mean that the output has seen it.
    EXPECT_TRUE(h.callFromMain(QStringLiteral("delta"), validDelta()).isSuccess());
    EXPECT_FALSE(output.methods().contains(QStringLiteral("delta")));
    // The values are checked before readiness matters: a fontSize of 90 is refused even while
    // valid deltas are being dropped.
    EXPECT_EQ(
        h.callFromMain(QStringLiteral("delta"), with(validDelta(), QStringLiteral("fontSize"), 90)).errorMessage(),
        QStringLiteral("delta requires versioned map arguments."));

    ASSERT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    ASSERT_TRUE(h.callFromMain(QStringLiteral("delta"), validDelta()).isSuccess());
    EXPECT_EQ(output.methods().last(), QStringLiteral("delta"));
    EXPECT_FALSE(h.bridge->relay().latestSnapshot.has_value()); // deltas are never cached
}

TEST_F(HostRouterTest, LocaleAcceptsNullOrAMapWithALanguage)
{
    const QVariantMap english{{QStringLiteral("languageCode"), QStringLiteral("en")}};
    // The null locale must be present as a key: {locale: null} passes, while an empty map and a
    // call without arguments fail. A languageCode of one space counts as empty. The optional parts
    // differ in what they allow: an empty countryCode is refused, a null scriptCode is accepted.
    const struct {
        QVariant arguments;
        bool accepted;
    } cases[] = {
        {QVariantMap{{QStringLiteral("locale"), nullValue}}, true},
        {QVariantMap{{QStringLiteral("locale"), english}}, true},
        {QVariantMap{{QStringLiteral("locale"), with(english, QStringLiteral("countryCode"), QString())}}, false},
        {QVariantMap{{QStringLiteral("locale"), with(english, QStringLiteral("scriptCode"), nullValue)}}, true},
        {QVariantMap{{QStringLiteral("locale"), QVariantMap{{QStringLiteral("languageCode"), QStringLiteral(" ")}}}},
         false},
        {QVariantMap{}, false},
        {QVariant(), false},
    };
    for (const auto &c : cases) {
        const MethodResult result = h.callFromMain(QStringLiteral("locale"), c.arguments);
        EXPECT_EQ(result.isSuccess(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(result.errorMessage(),
                      QStringLiteral("locale requires NSNull or a map with a non-empty languageCode."));
        }
    }
    // The last accepted case is the fourth, with the null scriptCode. The three refused cases
    // after it must leave that cached locale in place.
    ASSERT_TRUE(h.bridge->relay().latestLocale);
    // The null entry is still there, so the locale is cached as received and not reduced to the
    // parts that have a value.
    EXPECT_TRUE(
        h.bridge->relay().latestLocale->value(QStringLiteral("locale")).toMap().contains(QStringLiteral("scriptCode")));
}

TEST_F(HostRouterTest, CommandsAreCheckedAndRebuiltForTheMainEngine)
{
    h.attachOutput();
    const QVariantMap play{{QStringLiteral("id"), QStringLiteral("c1")},
                           {QStringLiteral("name"), QStringLiteral("playPause")}};
    // The name must match exactly, so a leading space is enough to refuse it, and an id of spaces
    // counts as empty. A charIndex may be left out, but when the key is present it needs a whole
    // number from 0 up; null does not count as left out.
    const struct {
        QVariantMap arguments;
        QString error;
    } cases[] = {
        {with(play, QStringLiteral("name"), QStringLiteral(" playPause")),
         QStringLiteral("command requires a non-empty id and a supported command name.")},
        {with(play, QStringLiteral("id"), QStringLiteral("  ")),
         QStringLiteral("command requires a non-empty id and a supported command name.")},
        {with(play, QStringLiteral("charIndex"), nullValue),
         QStringLiteral("command charIndex must be a non-negative integer.")},
        {with(play, QStringLiteral("charIndex"), -1),
         QStringLiteral("command charIndex must be a non-negative integer.")},
        {with(play, QStringLiteral("charIndex"), 2.5),
         QStringLiteral("command charIndex must be a non-negative integer.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(h.callFromOutput(QStringLiteral("command"), c.arguments).errorMessage(), c.error);
    // A refused command must not reach main in part or with the bad key removed.
    EXPECT_FALSE(h.main.methods().contains(QStringLiteral("command")));

    // The double 4.0 is whole and passes; the command is then rebuilt with a 64-bit integer 4 and
    // without the key "extra".
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("command"),
                                 with(with(play, QStringLiteral("extra"), 1), QStringLiteral("charIndex"), 4.0))
                    .isSuccess());
    ASSERT_TRUE(h.callFromOutput(QStringLiteral("command"), play).isSuccess());
    QList<QVariant> sent;
    // Main also receives other calls, so the commands are picked out by method name before their
    // number and order are checked.
    for (const MethodCall &call : h.main.calls) {
        if (call.method == QLatin1String("command"))
            sent.append(call.arguments);
    }
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QVariant(with(play, QStringLiteral("charIndex"), qint64(4))));
    // QVariant compares numbers by value across types, so the comparison above would also accept
    // 4.0. The type needs its own check.
    EXPECT_EQ(sent[0].toMap().value(QStringLiteral("charIndex")).typeId(), QMetaType::LongLong);
    // A command sent without charIndex arrives without it; no null or default is filled in.
    EXPECT_EQ(sent[1], QVariant(play));
}

TEST_F(HostRouterTest, WithoutAWindowManagerOnlyWindowOperationsAreUnavailable)
{
    h.attachOutput();
    const QString unavailable = QStringLiteral("output_unavailable");
    for (const QString &method :
         {QStringLiteral("showFloating"), QStringLiteral("closeOutput"), QStringLiteral("resetFloatingPosition")}) {
        // Sent without arguments, these calls pass the argument check and stop at the missing
        // manager.
        EXPECT_EQ(h.callFromMain(method).errorCode(), unavailable);
        // An empty map already counts as arguments, and that error wins over the missing manager.
        EXPECT_EQ(h.callFromMain(method, QVariantMap{}).errorMessage(),
                  method + QStringLiteral(" does not accept arguments."));
    }
    // Argument checks come first for these...
    EXPECT_EQ(h.callFromMain(QStringLiteral("setSpacesBehavior"),
                             QVariantMap{{QStringLiteral("behavior"), QStringLiteral("x")}})
                  .errorCode(),
              QStringLiteral("invalid_arguments"));
    // "allSpaces" is a known behavior, so this call gets past the check that stopped "x" and fails
    // at the manager instead.
    EXPECT_EQ(h.callFromMain(QStringLiteral("setSpacesBehavior"),
                             QVariantMap{{QStringLiteral("behavior"), QStringLiteral("allSpaces")}})
                  .errorMessage(),
              QStringLiteral("The prompter window manager is not attached."));
    // With dy missing, the call is refused for its arguments before the manager is looked for.
    EXPECT_EQ(h.callFromOutput(QStringLiteral("moveFloatingBy"), QVariantMap{{QStringLiteral("dx"), 1}}).errorCode(),
              QStringLiteral("invalid_arguments"));
    // Integers and fractions both pass as distances, so the only thing left to fail is the missing
    // manager.
    EXPECT_EQ(h.callFromOutput(QStringLiteral("resizeFloatingBy"),
                               QVariantMap{{QStringLiteral("dx"), 1}, {QStringLiteral("dy"), 2.5}})
                  .errorCode(),
              unavailable);
    // ...and "enabled" is read only after the manager test.
    EXPECT_EQ(h.callFromMain(QStringLiteral("setBodyPassthrough"),
                             QVariantMap{{QStringLiteral("enabled"), QStringLiteral("x")}})
                  .errorCode(),
              unavailable);
    EXPECT_EQ(h.callFromOutput(QStringLiteral("startWindowDrag")).errorCode(), unavailable);

    const MethodResult status = h.callFromMain(QStringLiteral("getOutputStatus"));
    // Without a manager the mode is reported as closed and the rest comes from the stored
    // preferences. No display name has been stored, so its key is absent rather than empty.
    EXPECT_EQ(status.value(),
              QVariant(QVariantMap{{QStringLiteral("mode"), QStringLiteral("closed")},
                                   {QStringLiteral("preferredMode"), QStringLiteral("floating")},
                                   {QStringLiteral("spacesBehavior"), QStringLiteral("currentSpace")}}));
    // Snapshots, locales, readiness and commands keep working.
    EXPECT_TRUE(h.callFromMain(QStringLiteral("snapshot"), validSnapshot()).isSuccess());
    EXPECT_TRUE(
        h.callFromMain(QStringLiteral("locale"), QVariantMap{{QStringLiteral("locale"), nullValue}}).isSuccess());
    EXPECT_TRUE(h.callFromOutput(QStringLiteral("ready")).isSuccess());
    // An unknown method is answered as not implemented, which callers can tell apart from an error
    // of a known one.
    EXPECT_TRUE(h.callFromMain(QStringLiteral("noSuchMethod")).isNotImplemented());
    EXPECT_TRUE(h.callFromOutput(QStringLiteral("noSuchMethod")).isNotImplemented());
}

TEST_F(HostRouterTest, WindowOperationsReachTheManager)
{
    attachManager();
    h.attachOutput();
    // The preferences are set after the harness was built, so the status below has to read them at
    // the time of the call.
    h.defaults.preferences.setLastMode(QStringLiteral("externalDisplay"));
    h.defaults.preferences.setLastDisplayName(QStringLiteral("Studio"));
    h.defaults.preferences.setLastDesktopsBehavior(PrompterDesktopsBehavior::allDesktops);
    // The mode comes from the manager and the other three keys from the preferences, so the
    // current mode and the preferred one can differ. The value allDesktops is spelled "allSpaces"
    // on the channel.
    EXPECT_EQ(h.callFromMain(QStringLiteral("getOutputStatus")).value(),
              QVariant(QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")},
                                   {QStringLiteral("preferredMode"), QStringLiteral("externalDisplay")},
                                   {QStringLiteral("preferredDisplayName"), QStringLiteral("Studio")},
                                   {QStringLiteral("spacesBehavior"), QStringLiteral("allSpaces")}}));

    // A map without "enabled" is accepted and means false, which gives the entry
    // "setBodyPassthrough 0".
    EXPECT_TRUE(h.callFromMain(QStringLiteral("setBodyPassthrough"), QVariantMap{}).isSuccess());
    // The integer 1 is taken as true here, whereas the snapshot check refuses 1 for a boolean.
    EXPECT_TRUE(
        h.callFromMain(QStringLiteral("setBodyPassthrough"), QVariantMap{{QStringLiteral("enabled"), 1}}).isSuccess());
    // With no arguments at all the call is refused, so the list below holds two passthrough
    // entries and not three.
    EXPECT_EQ(h.callFromMain(QStringLiteral("setBodyPassthrough")).errorMessage(),
              QStringLiteral("setBodyPassthrough requires arguments."));
    EXPECT_TRUE(h.callFromMain(QStringLiteral("setSpacesBehavior"),
                               QVariantMap{{QStringLiteral("behavior"), QStringLiteral("allSpacesAboveFullScreen")}})
                    .isSuccess());
    // A null argument counts as none for a method that takes none, while an empty map is refused.
    EXPECT_TRUE(h.callFromMain(QStringLiteral("showFloating"), nullValue).isSuccess());
    EXPECT_TRUE(h.callFromOutput(QStringLiteral("moveFloatingBy"),
                                 QVariantMap{{QStringLiteral("dx"), 1.5}, {QStringLiteral("dy"), -2}})
                    .isSuccess());
    // This method does not look at its arguments, so an unexpected key does no harm. The result is
    // the bool returned by the manager.
    EXPECT_EQ(h.callFromOutput(QStringLiteral("startWindowDrag"), QVariantMap{{QStringLiteral("ignored"), 1}}).value(),
              QVariant(true));
    EXPECT_EQ(manager->calls,
              (QStringList{QStringLiteral("setBodyPassthrough 0"), QStringLiteral("setBodyPassthrough 1"),
                           QStringLiteral("setSpacesBehavior allSpacesAboveFullScreen"),
                           QStringLiteral("transitionToFloating"), QStringLiteral("moveFloatingBy 1.5 -2"),
                           QStringLiteral("startUserWindowDrag")}));

    // A different error type from the one in the showExternal test; PrompterOutputError can hold
    // either, and each supplies its own message.
    manager->failure = PrompterWindowError{};
    EXPECT_EQ(h.callFromMain(QStringLiteral("showFloating")).errorMessage(),
              QStringLiteral("The prompter output engine could not be started."));
}

TEST_F(HostRouterTest, StatusIsForwardedAndFollowedOnlyWhenItHasAMode)
{
    RecordingEndpoint &output = h.attachOutput();
    // The first status has no mode at all and the second a mode the host does not know; the two
    // must be handled alike.
    h.bridge->publishStatus({{QStringLiteral("reason"), QStringLiteral("x")}});
    h.bridge->publishStatus({{QStringLiteral("mode"), QStringLiteral("sideways")}});
    // Published statuses travel to main over the channel, so they have to be delivered before the
    // calls are read.
    BridgeHarness::settle();
    QList<QVariant> statuses;
    for (const MethodCall &call : h.main.calls) {
        if (call.method == QLatin1String("status"))
            statuses.append(call.arguments);
    }
    // Main still receives both, since the bridge forwards a status without judging its content.
    EXPECT_EQ(statuses.size(), 2);
    // Neither may become the latest mode, or a later "ready" would replay a mode that has no
    // meaning to the output.
    EXPECT_FALSE(h.bridge->relay().latestMode.has_value());
    EXPECT_FALSE(output.methods().contains(QStringLiteral("mode")));
}
