// The sync controller: queued runs, the cloud-sync switch, the resume checks and
// the failure texts, against the local TLS backend.
#include "account/SyncController.h"
#include "SyncTestSupport.h"
#include "account/ui/SyncLifecycleObserver.h"
#include "account/ui/SyncStatusWidgets.h"
#include "library/ScriptActions.h"
#include "settings/SettingsStore.h"
#include "support/FutureWaiting.h"

namespace {
// A resume source the test fires by hand.
struct ManualResumeSource final : AppResumeSource {
    // Keyed by the id given out at registration, so one listener can be removed without disturbing
    // the ids of the others.
    std::map<int, std::function<void()>> listeners;
    int next = 0;
    int onResumed(std::function<void()> onResumed) override
    {
        // Ids start at 1 and go on counting after a removal, so an old id never names a newer
        // listener.
        listeners[++next] = std::move(onResumed);
        return next;
    }
    void remove(int id) override { listeners.erase(id); }
    void resume()
    {
        // The listeners are called while the map is being walked, so one must not remove itself
        // from within its call.
        for (auto &[id, listener] : listeners)
            listener();
    }
};

// Gives a test one device whose container has the hand-fired resume source and the real sync
// controller. The helpers act on whatever device currently holds, so a test that replaces it
// redirects them as well.
struct SyncControllerTest : SyncFixture {
    std::shared_ptr<ManualResumeSource> resume = std::make_shared<ManualResumeSource>();
    std::unique_ptr<SyncDevice> device;

    void SetUp() override
    {
        SyncFixture::SetUp();
        // After a skip or a failure in the base, device stays null and the hosts are not touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        device = makeDevice(8000);
    }
    std::unique_ptr<SyncDevice> makeDevice(int httpTimeoutMs)
    {
        std::vector<ProviderOverride> overrides;
        overrides.push_back(
            appResumeSourceProvider.overrideWithValue(std::static_pointer_cast<AppResumeSource>(resume)));
        // Code that asks syncControllerProvider for a sync thereby reaches the same object that
        // controller() returns, so its runs share one queue and one state with those the tests
        // start.
        overrides.push_back(syncControllerProvider.overrideWith([](ProviderRef &ref) {
            return std::static_pointer_cast<SyncRequester>(ref.watch(cloudSyncControllerProvider));
        }));
        return std::make_unique<SyncDevice>(hosts, std::move(overrides), httpTimeoutMs);
    }

    // The reference is good only while the container lives. A test that ends the container keeps
    // the shared pointer instead.
    SyncController &controller() { return *device->container->read(cloudSyncControllerProvider); }
    SyncRunState state() { return device->container->read(syncStateProvider); }
    void setCloudSync(bool enabled) { device->container->notifier(settingsProvider)->setCloudSyncEnabled(enabled); }
    // Runs: each asks for the first page of its pull once.
    int pulls() const
    {
        int count = 0;
        // Uploads are POST requests, and the later pages of a pull carry an "or" condition.
        // Leaving both out counts a run once, however many pages or scripts it handles.
        for (const TestRequest &request : hosts.primary.requestsTo("/rest/v1/ora_scripts"))
            count += request.method == "GET" && !request.query().hasQueryItem("or");
        return count;
    }
};
} // namespace

TEST_F(SyncControllerTest, EditsQueueOneRunEachOneAfterTheOther)
{
    device->signIn("ada@example.com");
    setCloudSync(true);
    ScriptActions actions(*device->container, device->timers, [this] { return device->clock.now(); });
    const qint64 id = actions.createScriptRecord("First", "", "Talk");
    // Set before the timers move, so the first run's pull is already held when it is sent and the
    // run stays open while the second is asked for.
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    // Counted from the creation, the edit comes at 100 ms, the first run is under way at 300 ms,
    // and the second is requested in the two steps up to 500 ms. The edit does not cancel the run
    // the creation asked for.
    device->timers.advanceMs(100);
    actions.updateScriptContent(id, "Second");
    device->timers.advanceMs(200); // the first edit's run starts
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    EXPECT_EQ(state(), SyncRunState::running());
    device->timers.advanceMs(100); // the second is queued behind it
    device->timers.advanceMs(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(hosts.primary.heldCount(), 1) << "the second run waits for the first";
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    hosts.primary.releaseHeld();
    // Each run pulls once; the second uploads the edit.
    ASSERT_TRUE(waitUntil([&] { return pulls() == 2 && state() == SyncRunState::idle(); }, 5000))
        << pulls() << " " << int(state().kind) << state().message.toStdString();
    // Takes its place behind whatever is still queued, so the table's content is final when it is
    // read below.
    waitFor(controller().sync(false));
    EXPECT_EQ(pulls(), 3);
    EXPECT_EQ(table->row(*device->scripts().get(id)->uuid)->value("content").toString(), "Second");
}

TEST_F(SyncControllerTest, UnforcedRunsWaitForCloudSyncAndFailuresShowAsState)
{
    device->signIn("ada@example.com");
    device->create("Local");
    waitFor(controller().sync(false));
    EXPECT_EQ(state(), SyncRunState::notSynced()) << "a run that did not happen is no success";
    EXPECT_EQ(pulls(), 0) << "nothing is sent while cloud sync is off";

    table->upgradeRequired = true;
    // A forced run goes ahead although the cloud-sync switch is still off.
    waitFor(controller().sync(true));
    EXPECT_EQ(state(), SyncRunState::failed("cloud_sync_upgrade_required"));
    EXPECT_EQ(syncFailureMessage(state().message),
              "This app version is too old. Upgrade to continue using cloud sync.");
    // An unforced run with sync off clears the failure.
    waitFor(controller().sync(false));
    EXPECT_EQ(state(), SyncRunState::notSynced());

    table->upgradeRequired = false;
    waitFor(controller().sync(true));
    EXPECT_EQ(state(), SyncRunState::idle());
    // Another user starts from "not synced".
    waitFor(device->backend->auth().signOut());
    EXPECT_EQ(state(), SyncRunState::notSynced());
    waitFor(controller().sync(true));
    EXPECT_EQ(state(), SyncRunState::failed("未登录"));
    // A known error code is replaced by a sentence of its own; a text without one is shown behind
    // the "Sync failed: " prefix.
    EXPECT_EQ(syncFailureMessage("未登录"), "Sync failed: 未登录");
}

TEST_F(SyncControllerTest, ASilentBackendFailsTheRunWithANetworkErrorAndTheNextRunGoesAhead)
{
    // Replaces the device from SetUp, so signing in and switching sync on have to follow this
    // line.
    device = makeDevice(500); // a shortened limit for a silent connection
    device->signIn("ada@example.com");
    setCloudSync(true);
    EXPECT_EQ(desktopSyncStatusOf(*device->container), DesktopSyncStatus::notSynced) << "no run yet";
    device->create("Local");
    // Both hosts read the request and never answer.
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    hosts.fallback.setBehaviour(TestBackend::Behaviour::hold);
    QFuture<void> silent = controller().sync(true);
    // Ten seconds leave ample room for the 500 ms limit to pass on both hosts.
    ASSERT_TRUE(waitUntil([&] { return silent.isFinished(); }, 10000));
    EXPECT_EQ(state().kind, SyncRunState::Kind::failed);
    EXPECT_EQ(state().message, "Network error: Connection timed out");

    // Nothing holds up the next run.
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    hosts.fallback.setBehaviour(TestBackend::Behaviour::answer);
    QFuture<void> next = controller().sync(true);
    ASSERT_TRUE(waitUntil([&] { return next.isFinished(); }, 10000));
    EXPECT_EQ(state(), SyncRunState::idle());
    EXPECT_EQ(desktopSyncStatusOf(*device->container), DesktopSyncStatus::synced);
    // One row: the failed run uploaded nothing, and its script stayed due for the run after it.
    EXPECT_EQ(table->rows.size(), 1);
}

TEST_F(SyncControllerTest, ResumesRunAtMostEveryFiveMinutes)
{
    device->signIn("ada@example.com");
    setCloudSync(true);
    // Creating the observer is enough to set off a first check, with no resume fired.
    SyncLifecycleObserver observer(new QWidget, device->container.get());
    // The auth state is known at once: the first check runs.
    ASSERT_TRUE(waitUntil([&] { return pulls() == 1 && state() == SyncRunState::idle(); }));
    waitFor(controller().runResumeSyncOnce()); // joins the first check until it is over

    device->clock.advanceMicros(299'000'000);
    resume->resume();
    QCoreApplication::processEvents();
    EXPECT_EQ(pulls(), 1) << "299 s after the last automatic run";
    // Together with the 299 s this makes exactly 300 s since the last automatic run. The limit
    // counts as reached at five minutes, not only after them.
    device->clock.advanceMicros(1'000'000);
    resume->resume();
    resume->resume(); // joins the check in progress
    ASSERT_TRUE(waitUntil([&] { return pulls() == 2 && state() == SyncRunState::idle(); }, 5000))
        << pulls() << " " << int(state().kind) << state().message.toStdString();
    // A surplus run would get its chance to send a pull here, before the count is taken again.
    QCoreApplication::processEvents();
    EXPECT_EQ(pulls(), 2);

    // Sync off: the resume does nothing and does not delay the next one.
    setCloudSync(false);
    device->clock.advanceMicros(300'000'000);
    waitFor(controller().runResumeSyncOnce());
    EXPECT_EQ(pulls(), 2);
    setCloudSync(true);
    // The clock has not moved since the check made with sync off. If that check had been noted as
    // an automatic run, this one would be refused as too early.
    waitFor(controller().runResumeSyncOnce());
    EXPECT_EQ(pulls(), 3);
}

#include "support/Screenshots.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

TEST_F(SyncControllerTest, HomeButtonFollowsTheRunAndTellsHowItWent)
{
    device->signIn("ada@example.com");
    QStringList snacks;
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    // Not placed in bar yet, so isHidden tells what the button itself decides and not whether a
    // parent is on screen.
    HomeSyncButton idle(*device->container, [&](const QString &text) { snacks.append(text); });
    EXPECT_TRUE(idle.isHidden()) << "hidden while cloud sync is off";
    setCloudSync(true);
    EXPECT_FALSE(idle.isHidden());
    EXPECT_EQ(idle.button()->toolTip(), "Not synced yet") << "before any run";
    bar.show();

    // Three copies in the three states for one picture.
    auto *shown = new HomeSyncButton(*device->container, {});
    row->addWidget(shown);
    // Takes a still picture of the button, since the button itself goes on changing with the
    // state. It adds to the target's layout, which therefore has to exist before the first call.
    const auto snap = [&](QWidget *into) {
        auto *label = new QLabel;
        label->setPixmap(shown->grab());
        label->setToolTip(shown->button()->toolTip());
        into->layout()->addWidget(label);
    };
    QWidget picture;
    new QHBoxLayout(&picture);
    snap(&picture);
    // The state is set by hand and no run is started, so the look of a running sync can be checked
    // without holding the backend.
    device->container->notifier(syncStateProvider)->setState(SyncRunState::running());
    EXPECT_FALSE(shown->button()->isEnabled());
    snap(&picture);
    device->container->notifier(syncStateProvider)->setState(SyncRunState::idle());
    table->upgradeRequired = true;
    idle.setParent(&bar);
    row->addWidget(&idle);
    idle.show();
    QTest::mouseClick(idle.button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks, QStringList{"This app version is too old. Upgrade to continue using cloud sync."});
    // This button was not clicked. It shows the failure because both buttons follow the same
    // shared state.
    EXPECT_EQ(shown->button()->toolTip(), "This app version is too old. Upgrade to continue using cloud sync.");
    snap(&picture);
    saveScreenshot(&picture, "home-sync-button.png");
    // idle is a local of this test; once detached, it is no longer among the children that bar
    // deletes.
    idle.setParent(nullptr);
}

TEST_F(SyncControllerTest, DesktopPanelShowsStatusAndActions)
{
    device->signIn("ada@example.com");
    setCloudSync(true);
    table->upgradeRequired = true;
    waitFor(controller().sync(true));
    ASSERT_EQ(desktopSyncStatusOf(*device->container), DesktopSyncStatus::failed);

    int syncs = 0, settings = 0, signIns = 0;
    // The panel gets plain values and callbacks, so its three forms can be shown side by side from
    // changed copies of one set of inputs.
    DesktopAccountSyncPanel::Inputs inputs;
    inputs.accountLabel = QStringLiteral("ada@example.com");
    inputs.status = desktopSyncStatusOf(*device->container);
    inputs.showSyncButton = true;
    inputs.onSync = [&] { ++syncs; };
    inputs.onOpenSettings = [&] { ++settings; };
    inputs.onSignIn = [&] { ++signIns; };
    QWidget picture;
    picture.setStyleSheet("background: white;");
    auto *row = new QHBoxLayout(&picture);
    auto *expanded = new DesktopAccountSyncPanel(inputs);
    expanded->setFixedWidth(240);
    row->addWidget(expanded, 0, Qt::AlignTop);
    // The copy keeps the callbacks and with them the same counters. The clicks below therefore go
    // to different panels and are still counted in one place.
    auto collapsedInputs = inputs;
    collapsedInputs.collapsed = true;
    auto *collapsed = new DesktopAccountSyncPanel(collapsedInputs);
    collapsed->setFixedWidth(64);
    row->addWidget(collapsed, 0, Qt::AlignTop);
    auto signedOutInputs = inputs;
    // An empty account label goes with the signed-out status; both are set, since the panel
    // derives neither from the container here.
    signedOutInputs.accountLabel.reset();
    signedOutInputs.status = DesktopSyncStatus::signedOut;
    signedOutInputs.showSyncButton = false;
    auto *signedOut = new DesktopAccountSyncPanel(signedOutInputs);
    signedOut->setFixedWidth(240);
    row->addWidget(signedOut, 0, Qt::AlignTop);
    picture.show();

    // The controls are found by their object names, so renaming one in the panel breaks these
    // lookups.
    auto *retry = expanded->findChild<QPushButton *>("desktop-sync-now");
    ASSERT_TRUE(retry);
    // The failed status changes the button's text to Retry; the click calls the same onSync.
    EXPECT_EQ(retry->text(), "Retry");
    EXPECT_EQ(expanded->findChild<QLabel *>("desktop-sync-status-label")->text(), "Sync failed");
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(syncs, 1);
    // showSyncButton is still true in these inputs, so being collapsed is what removes the button.
    EXPECT_FALSE(collapsed->findChild<QPushButton *>("desktop-sync-now")) << "the collapsed panel has no sync button";
    QTest::mouseClick(collapsed->findChild<QToolButton *>("desktop-settings-gear"), Qt::LeftButton);
    EXPECT_EQ(settings, 1);
    QTest::mouseClick(signedOut->findChild<QPushButton *>("desktop-sign-in"), Qt::LeftButton);
    EXPECT_EQ(signIns, 1);
    saveScreenshot(&picture, "desktop-sync-panel.png");

    // Sync off: no sync button; the label says so.
    table->upgradeRequired = false;
    setCloudSync(false);
    // The status goes from failed to disabled with the switch alone; no run is needed for it.
    EXPECT_EQ(desktopSyncStatusOf(*device->container), DesktopSyncStatus::disabled);
    EXPECT_EQ(desktopSyncStatusLabel(DesktopSyncStatus::disabled), "Sync disabled");
}

#include "account/ui/CloudSyncActions.h"
#include "core/ui/MessageArea.h"

#include <QDialog>
#include <QFile>

namespace {
// A settings page in its message area, with a dialog open over it.
struct SettingsPageStandIn {
    // area and dialog are both built from page, so page has to stay the first member.
    QWidget *page = new QWidget;
    MessageArea area{page};
    QDialog *dialog = new QDialog(page);
    SettingsPageStandIn()
    {
        area.resize(600, 400);
        area.show();
        // open() returns at once, unlike exec(), so the dialog is on screen while the test goes
        // on.
        dialog->open();
    }
    QString snack() const { return area.currentText(); }
};
} // namespace

TEST_F(SyncControllerTest, EnablingCloudSyncRunsAFirstForcedSync)
{
    device->signIn("ada@example.com");
    device->create("Local");
    struct Case {
        bool upgradeRequired;
        QString snack;
    };
    const Case cases[] = {
        {false, ""},
        {true,
         "Cloud sync is on, but the first sync failed: cloud_sync_upgrade_required. It will retry automatically."},
    };
    for (const Case &c : cases) {
        // The case before leaves the switch on, so it is turned off again to make this an
        // enabling.
        setCloudSync(false);
        table->upgradeRequired = c.upgradeRequired;
        SettingsPageStandIn settings;
        // The recorded requests add up over both cases, so the runs are counted from here.
        const int before = pulls();
        // The future is kept rather than waited for, so the check below sees the dialog closed
        // without waiting for the sync.
        const QFuture<void> done = enableCloudSyncAndSync(*device->container, settings.dialog, settings.page);
        EXPECT_FALSE(settings.dialog->isVisible()) << "the dialog closes first";
        waitFor(done);
        // Read from the stored settings, not the live ones: the switch is saved and stays on even
        // when the first sync is refused.
        EXPECT_TRUE(device->container->read(settingsRepositoryProvider)->loadSettings().cloudSyncEnabled);
        EXPECT_EQ(pulls(), before + 1);
        EXPECT_EQ(settings.snack(), c.snack);
    }
    EXPECT_EQ(table->rowsOf(userIdOf("ada@example.com")).size(), 1) << "the first run uploaded the script";
}

TEST_F(SyncControllerTest, EnablingCloudSyncThatCannotBeSavedTurnsItOffAgain)
{
    device->signIn("ada@example.com");
    // The preferences file becomes a folder: every write fails.
    const QString path = device->prefs->path();
    QFile::remove(path);
    // The subfolder keeps the folder from being empty, so it cannot simply be replaced by a file
    // of the same name.
    ASSERT_TRUE(QDir().mkpath(path + "/blocked"));
    SettingsPageStandIn settings;
    waitFor(onEnableCloudSync(*device->container, settings.dialog, settings.page));
    // The live setting is back to off, in step with what could be stored.
    EXPECT_FALSE(device->container->read(settingsProvider).cloudSyncEnabled);
    EXPECT_TRUE(settings.snack().startsWith("Error: ")) << settings.snack().toStdString();
    // A reason has to follow the prefix; the prefix alone would pass the check above.
    EXPECT_GT(settings.snack().size(), QString("Error: ").size());
    // Saving comes before syncing, so a failed save starts no run.
    EXPECT_EQ(pulls(), 0);
}

TEST_F(SyncControllerTest, DeletingCloudDataTurnsSyncOffOrSaysWhyNot)
{
    device->signIn("ada@example.com");
    setCloudSync(true);
    const OraScript script = device->create("Synced");
    // This run gives the script its sync mark and the table its row. Without both, the checks
    // after the deletion would pass on an empty table.
    ASSERT_TRUE(device->run().success);
    ASSERT_EQ(table->rowsOf(device->userId()).size(), 1);

    // Offline: the error, sync stays on, nothing deleted.
    hosts.primary.refuse();
    hosts.fallback.refuse();
    {
        // The block ends the page and its message area, so the next attempt cannot find this one's
        // text.
        SettingsPageStandIn settings;
        waitFor(onDeleteCloudData(*device->container, settings.dialog, settings.page));
        EXPECT_FALSE(settings.dialog->isVisible());
        EXPECT_TRUE(settings.snack().startsWith("Error: ")) << settings.snack().toStdString();
        EXPECT_TRUE(device->container->read(settingsProvider).cloudSyncEnabled);
    }
    hosts.primary.resume();
    hosts.fallback.resume();
    EXPECT_EQ(table->rowsOf(device->userId()).size(), 1);

    {
        SettingsPageStandIn settings;
        waitFor(onDeleteCloudData(*device->container, settings.dialog, settings.page));
        EXPECT_EQ(settings.snack(), "Cloud data deleted successfully");
    }
    EXPECT_TRUE(table->rowsOf(device->userId()).isEmpty());
    // Read from the stored settings, so sync is still off after a restart.
    EXPECT_FALSE(device->container->read(settingsRepositoryProvider)->loadSettings().cloudSyncEnabled);
    // The mark is cleared, so switching sync on later uploads the script again.
    EXPECT_FALSE(device->byUuid(*script.uuid)->lastSyncedAt);

    // Signed out: nothing to delete is no success.
    setCloudSync(true);
    waitFor(device->backend->auth().signOut());
    SettingsPageStandIn settings;
    waitFor(onDeleteCloudData(*device->container, settings.dialog, settings.page));
    EXPECT_EQ(settings.snack(), "Error: 未登录");
    EXPECT_TRUE(device->container->read(settingsProvider).cloudSyncEnabled);
}

// A quit ends the app's container with an edit's sync still timed, one run on the wire and one
// queued behind it, all held by their own code: none of them reads the container afterwards
// (under AddressSanitizer such a read fails), and nothing more goes out.
TEST_F(SyncControllerTest, SyncWorkLeftWhenTheContainerEndsStopsThere)
{
    device->signIn("ada@example.com");
    setCloudSync(true);
    const qint64 id = device->create("Local").id;
    // A share of its own lets the controller outlive the container, so the two open runs still
    // have their object when they go on.
    const std::shared_ptr<SyncController> sync = device->container->read(cloudSyncControllerProvider);
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    // The first run is stopped at its held pull and the second waits behind it, so the container
    // ends with one run in each of the two stages.
    const QFuture<void> onTheWire = sync->sync(false);
    const QFuture<void> queued = sync->sync(false);
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    ScriptActions actions(*device->container, device->timers, [this] { return device->clock.now(); });
    // Starts the delay of an edit's sync. The timers have not moved since, so it is still pending
    // when the container ends.
    actions.updateScriptContent(id, "Edited");

    // Has to come before the timers move and the held request is released; both then meet code
    // whose container is gone.
    device->container.reset();
    // Lets the full delay pass, so the edit's timer falls due after the end.
    device->timers.advanceMs(ScriptActions::cloudSyncDelayMs);
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    hosts.primary.releaseHeld();
    // Both futures have to finish, also that of the queued run; a caller waiting on it would
    // otherwise wait forever.
    ASSERT_TRUE(waitUntil([&] { return onTheWire.isFinished() && queued.isFinished(); }, 5000));
    drainEvents();
    // The one pull is the request that was held. The count comes from the host's records, so it
    // can still be taken without a container.
    EXPECT_EQ(pulls(), 1) << "the queued run never starts";
}
