// The script actions, the live list and the selection, over a real database.
#include "support/library/DatabaseTestSupport.h"
#include "support/library/TestDatabaseOptions.h"

#include "app/review/ReviewPromptService.h"
#include "app/review/StoreReviewClient.h"
#include "core/Clock.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"
#include "library/DatabaseService.h"
#include "library/ScriptActions.h"
#include "library/ScriptCollection.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"
#include "library/SyncRequester.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"

namespace {
// Notes the force flag of each request and finishes at once, so a test can count syncs and see
// that none was forced.
class RecordingSyncController final : public SyncRequester
{
public:
    QFuture<void> sync(bool force) override
    {
        calls.append(force);
        return QtFuture::makeReadyFuture();
    }
    QList<bool> calls;
};

// Reports itself as available, so when no request arrives the reason lies in the prompt rules and
// not in the platform.
class CountingStoreReview final : public StoreReviewClient
{
public:
    bool isAvailable() override { return true; }
    void requestReview() override { ++requests; }
    int requests = 0;
};

// Runs the real database service and providers in a temporary directory, with time, sync and the
// store review replaced by fakes that the tests drive and inspect.
class ScriptStoreTest : public ::testing::Test
{
protected:
    ScriptStoreTest()
        : clock(QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC)), timers(&clock),
          prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
          service(serviceOptions()),
          container({
              sharedPreferencesProvider.overrideWithValue(prefs),
              databaseServiceProvider.overrideWithValue(&service),
              syncControllerProvider.overrideWithValue(sync),
              analyticsServiceProvider.overrideWithValue(std::make_shared<AnalyticsService>(nullptr)),
              storeReviewClientProvider.overrideWithValue(storeReview),
              countCreatedScriptsForReview(),
              scriptActionsProvider.overrideWith([this](ProviderRef &ref) {
                  // The actions take their time from the fixture's clock and timers, which lets
                  // tests compare stamps exactly and step through the sync delay without waiting.
                  return std::make_shared<ScriptActions>(ref.container(), timers, [this] { return clock.now(); });
              }),
          })
    {
    }

    // Called while service is being constructed, so it may use only members declared before
    // service: dir, timers and clock.
    DatabaseService::Options serviceOptions() { return testDatabaseOptions(dir, &timers, &clock); }

    void open() { service.openDatabase(prefs); }
    ScriptActions &actions() { return *container.read(scriptActionsProvider); }
    // Needs open() first, because service.database() throws DatabaseStateError until the database
    // is open.
    AppDatabase &db() { return *service.database(); }

    // Keeps the live list alive and waits until it shows what the predicate wants.
    QList<ScriptSummary> waitForList(const std::function<bool(const QList<ScriptSummary> &)> &predicate)
    {
        QList<ScriptSummary> last;
        waitUntil([&] {
            // The provider is read afresh on each poll. Loading and failed states count as not
            // yet, so the predicate only sees lists that did load.
            const ScriptListState state = container.read(scriptsProvider);
            if (state.isLoading() || state.hasError() || !state.hasValue())
                return false;
            last = *state.valueOrNull();
            return predicate(last);
        });
        // The outcome of the wait is not checked here. After a timeout this is the last list that
        // loaded, or an empty one, and the caller's comparison shows the difference.
        return last;
    }

    QStringList titles(const QList<ScriptSummary> &scripts)
    {
        QStringList result;
        for (const ScriptSummary &script : scripts)
            result.append(script.title);
        return result;
    }

    // The order of these members matters. They are built from top to bottom: prefs needs dir,
    // service needs dir, timers and clock, and container takes prefs, service, sync and
    // storeReview. Destruction runs the other way, so the subscription and the container go before
    // the service they point to.
    QTemporaryDir dir;
    FakeClock clock;
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<RecordingSyncController> sync = std::make_shared<RecordingSyncController>();
    std::shared_ptr<CountingStoreReview> storeReview = std::make_shared<CountingStoreReview>();
    DatabaseService service;
    ProviderContainer container;
    ProviderSubscription listening;
};
} // namespace

TEST_F(ScriptStoreTest, FirstStartSeedsDemosAfterTheDelayAndSecondStartAddsNothing)
{
    open();
    listening = container.listen(scriptsProvider, [](const ScriptListState &, const ScriptListState &) {});
    waitForList([](const QList<ScriptSummary> &scripts) { return scripts.isEmpty(); });
    // Seeding is due 100 ms after the open: at 99 ms the table is still empty, and one more
    // millisecond adds both demos.
    timers.advanceMs(99);
    EXPECT_EQ(scriptsCollection(db()).count(), 0);
    timers.advanceMs(1);
    const QList<ScriptSummary> list = waitForList([](const QList<ScriptSummary> &s) { return s.size() == 2; });
    EXPECT_EQ(titles(list), (QStringList{"Oratelle Demo Script", "Oratelle演示文稿"}));
    EXPECT_EQ(prefs->getBool(QStringLiteral("default_scripts_v3")), std::optional<bool>(true));

    // Opening again is a no-op: no second maintenance pass.
    open();
    // A second maintenance pass would have left a timer waiting, so zero timers shows that none
    // was scheduled.
    EXPECT_EQ(timers.activeTimerCount(), 0);

    // A new process over the same files.
    listening.close();
    container.invalidate(scriptsProvider);
    container.invalidate(scriptRepositoryProvider);
    // This service has its own state but shares the directory and the preferences. A pass that
    // ignored what the first one left there would bring the count to 4.
    DatabaseService second(serviceOptions());
    second.openDatabase(prefs);
    timers.advanceMs(100);
    EXPECT_EQ(scriptsCollection(*second.database()).count(), 2);
}

TEST_F(ScriptStoreTest, HeldMaintenanceRunsOnceBothTheDelayHasPassedAndItIsReleased)
{
    // Released before the delay: the pass keeps its time. Released after it: the pass runs then.
    for (const int releaseAtMs : {40, 250}) {
        SCOPED_TRACE(releaseAtMs);
        QTemporaryDir folder;
        DatabaseService held(testDatabaseOptions(folder, &timers, &clock));
        // The hold is set before the open, since opening is what starts the maintenance delay.
        held.holdMaintenance();
        held.openDatabase(std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("prefs.json"))));
        const auto demos = [&held] { return scriptsCollection(*held.database()).count(); };
        timers.advanceMs(releaseAtMs);
        EXPECT_EQ(demos(), 0);
        held.releaseMaintenance();
        // Released at 40 ms, the pass still has 60 ms to wait, so there are no demos yet. Released
        // at 250 ms, the delay is long over and the release itself runs the pass, giving 2.
        EXPECT_EQ(demos(), releaseAtMs < 100 ? 0 : 2);
        timers.advanceMs(100);
        // For the 40 ms case this reaches 140 ms, past the delay. For the 250 ms case it shows
        // that the pass does not run a second time.
        EXPECT_EQ(demos(), 2);
        held.closeDatabase();
    }
}

TEST_F(ScriptStoreTest, ReadingBeforeTheOpenFailsAndRetryRecovers)
{
    // The inner catch checks the message and throws again, so the outer macro can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                service.database();
            } catch (const DatabaseStateError &error) {
                EXPECT_EQ(error.message(), QStringLiteral("DatabaseService not initialized. Call initialize() first."));
                throw;
            }
        },
        DatabaseStateError);
    LogCapture log;
    // The provider turns the exception into an error state and one log entry, so reading it does
    // not throw.
    ScriptListState state = container.read(scriptsProvider);
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.errorText(), QStringLiteral("DatabaseService not initialized. Call initialize() first."));
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors().first().endsWith(QStringLiteral("[Scripts] Failed to load scripts")));

    open();
    // Invalidating drops the failed state, so the next read starts a new load and reports loading
    // first.
    container.invalidate(scriptsProvider);
    EXPECT_TRUE(container.read(scriptsProvider).isLoading());
    // Any loaded list will do, even an empty one; only the recovery matters here.
    waitForList([](const QList<ScriptSummary> &) { return true; });
}

TEST_F(ScriptStoreTest, UnusableDocumentsDirectoryFailsUntilItIsFixed)
{
    // A file where the documents directory should be.
    QFile blocker(dir.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();
    try {
        open();
        FAIL() << "opened without a documents directory";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Unable to get application documents directory")));
    }
    EXPECT_FALSE(service.isOpen());
    // The failed open must leave the blocking file as it was, with neither its place taken nor its
    // content changed.
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("keep me"));
    blocker.close();

    ASSERT_TRUE(blocker.remove());
    // The same service object is opened again, so the failed attempt must not leave it half open.
    open();
    EXPECT_TRUE(service.isOpen());
}

TEST_F(ScriptStoreTest, CreateCountsStoresAndSchedulesOneSyncPerChange)
{
    open();
    const qint64 id = actions().createScriptRecord(QStringLiteral("  ab  "), QStringLiteral("d"), QStringLiteral("T"));
    const OraScript stored = *scriptsCollection(db()).get(id);
    // wordCount is the length of the trimmed text and not a number of words: "  ab  " is six
    // characters long and gives 2.
    EXPECT_EQ(stored.wordCount, 2);
    // Both stamps must come from one reading of the time, or a new script would look as if it had
    // been edited.
    EXPECT_EQ(stored.createdAt, stored.updatedAt);
    EXPECT_EQ(stored.createdAt, clock.now());
    EXPECT_EQ(prefs->getInt(QStringLiteral("review_prompt.created_script_count")), std::optional<qint64>(1));

    const OraScript inserted = actions().insertScriptRecord(makeScript("Built", "built-uuid", utcAt(1)));
    // The returned copy carries the id the database assigned in place of the autoIncrementId
    // placeholder. The update below needs that id to reach the stored row.
    EXPECT_NE(inserted.id, autoIncrementId);
    EXPECT_EQ(scriptsCollection(db()).get(inserted.id)->title, QStringLiteral("Built"));
    actions().updateScriptRecord(inserted.copyWith({.title = QStringLiteral("Renamed")}));
    // Of the three changes only the create and the insert raise the count; a rename does not.
    EXPECT_EQ(prefs->getInt(QStringLiteral("review_prompt.created_script_count")), std::optional<qint64>(2));

    timers.advanceMs(299 - 100); // the maintenance timer also runs; its pass adds the demos
    EXPECT_TRUE(sync->calls.isEmpty());
    // The first step stops at 199 ms with nothing sent. These 101 ms reach 300, where each of the
    // three changes sends its own unforced sync; the demos added at 100 ms send none.
    timers.advanceMs(101);
    EXPECT_EQ(sync->calls, (QList<bool>{false, false, false}));
}

TEST_F(ScriptStoreTest, DuplicateInsertFailsWithoutCountingOrSyncing)
{
    open();
    actions().insertScriptRecord(makeScript("One", "same", utcAt(1)));
    // Both records carry the uuid "same", which may be stored only once.
    EXPECT_THROW(actions().insertScriptRecord(makeScript("Two", "same", utcAt(2))), DatabaseError);
    // The count stays at 1, and below there is only one sync, so both must follow a successful
    // write and not come before it.
    EXPECT_EQ(prefs->getInt(QStringLiteral("review_prompt.created_script_count")), std::optional<qint64>(1));
    timers.advanceMs(300);
    EXPECT_EQ(sync->calls.size(), 1);
    // The clash must not replace the stored row either, so the title is still that of the first
    // insert.
    EXPECT_EQ(scriptsCollection(db()).findFirst(uuidEqualTo(QStringLiteral("same")))->title, QStringLiteral("One"));
}

TEST_F(ScriptStoreTest, ContentUpdatesFollowTheSelectionAndSkipDeletedScripts)
{
    open();
    const qint64 selectedId = actions().createScriptRecord(QStringLiteral("a"), QString(), QStringLiteral("Selected"));
    const qint64 otherId = actions().createScriptRecord(QStringLiteral("b"), QString(), QStringLiteral("Other"));
    const qint64 deletedId = actions().createScriptRecord(QStringLiteral("c"), QString(), QStringLiteral("Deleted"));
    ASSERT_TRUE(actions().deleteScriptRecord(deletedId));
    // The selection holds a copy of the script, so a content update has to refresh it besides
    // writing the row.
    container.notifier(selectedScriptProvider)->setState(*scriptsCollection(db()).get(selectedId));
    // Lets the syncs of the setup changes run, then clears them, so the count at the end covers
    // only what follows.
    timers.advanceMs(300);
    sync->calls.clear();

    // Moves the time on so that the new updatedAt can be told apart from the creation stamp.
    clock.setNow(clock.now().addSecs(60));
    const std::optional<OraScript> updated = actions().updateScriptContent(selectedId, QStringLiteral(" new text "));
    ASSERT_TRUE(updated);
    // " new text " trims to "new text", whose eight characters include the inner space.
    EXPECT_EQ(updated->wordCount, 8);
    EXPECT_EQ(updated->updatedAt, clock.now());
    EXPECT_EQ(container.read(selectedScriptProvider), updated);

    actions().updateScriptContent(otherId, QStringLiteral("other text"));
    // Updating a script that is not selected must not make it the selection.
    EXPECT_EQ(container.read(selectedScriptProvider)->id, selectedId);

    // A deleted script refuses the update and returns nothing. Its row is still there, because
    // deleting only marks it, so the old content "c" can be checked.
    EXPECT_FALSE(actions().updateScriptContent(deletedId, QStringLiteral("x")));
    EXPECT_EQ(scriptsCollection(db()).get(deletedId)->content, QStringLiteral("c"));
    // No row has this id, so there is nothing to delete and no sync to schedule.
    EXPECT_FALSE(actions().deleteScriptRecord(987654));
    timers.advanceMs(300);
    // The two successful updates send one sync each; the refused update and the failed delete send
    // none.
    EXPECT_EQ(sync->calls.size(), 2);
}

TEST_F(ScriptStoreTest, LiveListFollowsEveryCommit)
{
    open();
    listening = container.listen(scriptsProvider, [](const ScriptListState &, const ScriptListState &) {});
    const qint64 first = actions().createScriptRecord(QStringLiteral("1"), QString(), QStringLiteral("First"));
    // A second between the two scripts gives them different stamps, which the newest-first order
    // depends on.
    clock.advanceMs(1000);
    actions().createScriptRecord(QStringLiteral("2"), QString(), QStringLiteral("Second"));
    EXPECT_EQ(titles(waitForList([](const QList<ScriptSummary> &s) { return s.size() == 2; })),
              (QStringList{"Second", "First"}));

    clock.advanceMs(1000);
    actions().updateScriptContent(first, QStringLiteral("changed"));
    // The predicate looks at the preview, because the list already had two entries before the edit
    // and a check on its size would accept the old one.
    EXPECT_EQ(titles(waitForList([](const QList<ScriptSummary> &s) { return s.first().contentPreview == "changed"; })),
              (QStringList{"First", "Second"}));

    actions().deleteScriptRecord(first);
    EXPECT_EQ(titles(waitForList([](const QList<ScriptSummary> &s) { return s.size() == 1; })),
              (QStringList{"Second"}));
    // The script has left the list, but its row stays in the table with the deleted mark.
    EXPECT_TRUE(scriptsCollection(db()).get(first)->isDeleted);

    // Set by hand so that its removal can be seen. Clearing the local scripts must also clear the
    // record that the demos were added.
    prefs->setBool(QStringLiteral("default_scripts_v3"), true);
    container.read(scriptRepositoryProvider)->clearLocalScripts();
    waitForList([](const QList<ScriptSummary> &s) { return s.isEmpty(); });
    // count() covers marked rows too, so zero means that the deleted first script is physically
    // gone as well.
    EXPECT_EQ(scriptsCollection(db()).count(), 0);
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("default_scripts_v3")));
}

TEST_F(ScriptStoreTest, ListHoldsPreviewsAndTheFilterRunsInTheDatabase)
{
    open();
    // The 5000 filler letters put "needle" far from the start, so a search for it has to use the
    // stored text and not the preview.
    const QString longText =
        QStringLiteral("Ünïcode opening line\n") + QString(5000, QLatin1Char('x')) + QStringLiteral(" needle");
    const qint64 longId = actions().createScriptRecord(longText, QStringLiteral("d"), QStringLiteral("Long"), {"t"});
    clock.advanceMs(1000);
    const qint64 titled = actions().createScriptRecord(QStringLiteral("body"), QString(), QStringLiteral("DEMO talk"));
    clock.advanceMs(1000);
    OraScript deleted = makeScript("demo deleted", "del-1", utcAt(1), QStringLiteral("demo"));
    deleted.isDeleted = true;
    // Written straight to the collection, past the actions. It contains "demo" and would match the
    // first query if deleted rows were not left out.
    db().writeTxn([&] { scriptsCollection(db()).put(deleted); });

    const QList<ScriptSummary> list = ScriptCollection::readActiveSummariesNewestFirst(db().connection());
    ASSERT_EQ(list.size(), 2);
    // Newest first, so the long script, created before the other one, comes second.
    const ScriptSummary &summary = list.at(1);
    const OraScript stored = *scriptsCollection(db()).get(longId);
    EXPECT_EQ(summary.contentPreview, longText.left(scriptPreviewLength));
    EXPECT_EQ(summary.id, stored.id);
    EXPECT_EQ(summary.uuid, stored.uuid);
    EXPECT_EQ(summary.tags, QStringList{"t"});
    EXPECT_EQ(summary.description, QStringLiteral("d"));
    EXPECT_EQ(summary.wordCount, stored.wordCount);
    EXPECT_EQ(summary.updatedAt, stored.updatedAt);

    const struct {
        QString query;
        QSet<qint64> ids;
    } cases[] = {
        {QStringLiteral("  Demo "), {titled}},     // title, trimmed, any case; deleted ones never
        {QStringLiteral("NEEDLE"), {longId}},      // text beyond the preview
        {QStringLiteral("üNÏCODE"), {longId}},     // letters beyond ASCII fold too
        {QStringLiteral("   "), {longId, titled}}, // empty: everything
        {QStringLiteral("absent"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScriptCollection::readActiveIdsMatching(db().connection(), c.query), c.ids) << c.query.toStdString();
}

TEST_F(ScriptStoreTest, TwoCreatedScriptsAndOneGoodSessionAskForTheReviewOnce)
{
    open();
    actions().createScriptRecord(QStringLiteral("one"), QString(), QStringLiteral("One"));
    auto review = container.read(reviewPromptServiceProvider);
    // Only one script has been created, so even a long successful session does not ask.
    review->recordSessionForReview(QStringLiteral("exit"), 200, true);
    EXPECT_EQ(storeReview->requests, 0);

    // An inserted record counts as a created script just as createScriptRecord does, which brings
    // the count to two.
    actions().insertScriptRecord(makeScript("Two", "two-uuid", utcAt(2)));
    review->recordSessionForReview(QStringLiteral("exit"), 90, true);
    review->recordSessionForReview(QStringLiteral("exit"), 90, true);
    // Two good sessions follow, yet there is one request: the stored flag below keeps later
    // sessions from asking again.
    EXPECT_EQ(storeReview->requests, 1);
    EXPECT_EQ(prefs->getBool(QStringLiteral("review_prompt.requested")), std::optional<bool>(true));
}
