// The script sync against the local TLS backend: two devices, the pull's rules,
// the push, the account operations and the faults of a run.
#include "SyncTestSupport.h"
#include "account/BackendClient.h"
#include "library/AppDatabase.h"
#include "support/LogCapture.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

namespace {
// Runs the script sync of simulated devices against a local backend table and compares the
// device's scripts, the table's rows and the stored pull cursor. A run pulls the rows newer than
// the cursor page by page, applies them, moves the cursor and then pushes the scripts that
// needsPush reports. A failed pull therefore leaves no cursor behind and no push follows it. A run
// needs a signed-in user, so the tests sign in first unless the refusal is what they check. Faults
// come from flags on the table or from a changed behaviour of the hosts.
struct ScriptSyncTest : SyncFixture {
};
struct SyncFaultTest : SyncFixture {
};

// Both ids are in lower case. The tests on letter case derive the other form with toUpper, so
// uuidA has to contain letters.
const QString uuidA = QStringLiteral("0b9a3c1e-7f2d-4c5b-9a8e-1d2c3b4a5f60");
const QString uuidB = QStringLiteral("1c8b2d3f-6e4a-4b5c-8d9e-2f3a4b5c6d70");

// The device's sync with other limits than the app's.
std::shared_ptr<ScriptSyncService> limitedSync(SyncDevice &device, SyncPullLimits limits)
{
    // Built on the device's own database, preferences and clock, so device.scripts() and
    // device.cursor() show what this second service did.
    return std::make_shared<ScriptSyncService>(device.backend, device.service.database(), device.prefs, &device.clock,
                                               limits);
}

// Rows of the user two minutes apart, from 07:00 on the day of syncNow().
void addSpacedRows(TestScriptTable &table, const QString &userId, int count)
{
    // Row i lies at 07:00 plus 2 * i minutes, so row 29 is at 07:58. The gap is wider than the
    // minute by which the cursor trails the newest row, so a following run reads only the last row
    // again.
    const QDateTime base(QDate(2026, 3, 1), QTime(7, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        table.addRow(userId, QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Row %1").arg(i),
                     syncTimestamp(base.addSecs(120 * i)));
}
} // namespace

TEST_F(ScriptSyncTest, ScriptsFollowTheAccountBetweenTwoDevices)
{
    SyncDevice a(hosts), b(hosts);
    a.signIn("ada@example.com");
    b.signIn("ada@example.com");
    const OraScript made = a.create("Keynote", uuidA);
    ASSERT_EQ(a.run(), (SyncResult{true, std::nullopt}));

    const QVariantMap *row = table->row(uuidA);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("user_id").toString(), a.userId());
    // Asks for exactly three decimals and a closing Z, so microseconds or an offset such as +00:00
    // in a pushed row would fail.
    const QRegularExpression utcMillis(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    for (const char *column : {"created_at", "updated_at", "synced_at"})
        EXPECT_TRUE(utcMillis.match(row->value(column).toString()).hasMatch()) << column;
    EXPECT_FALSE(ScriptSyncService::needsPush(*a.byUuid(uuidA)));

    ASSERT_TRUE(b.run().success);
    auto copy = b.byUuid(uuidA);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->content, "Keynote text");
    // The copy keeps A's times, not the moment of B's pull, and counts as synchronised, so B does
    // not send the row back.
    EXPECT_EQ(copy->updatedAt, made.updatedAt);
    EXPECT_EQ(copy->createdAt, made.createdAt);
    EXPECT_FALSE(ScriptSyncService::needsPush(*copy));

    // Deleted on A: the row carries the flag, B's copy is marked deleted.
    a.clock.advanceMicros(5'000'000);
    OraScript deleted = *a.byUuid(uuidA);
    deleted.isDeleted = true;
    // A deletion travels as an ordinary edit: the flag is set together with a new updatedAt, five
    // seconds after the first run, and that makes the script one to push again.
    deleted.updatedAt = a.clock.now();
    a.db().writeTxn([&] { a.scripts().put(deleted); });
    ASSERT_TRUE(a.run().success);
    EXPECT_TRUE(table->row(uuidA)->value("is_deleted").toBool());
    b.clock.advanceMicros(10'000'000);
    ASSERT_TRUE(b.run().success);
    EXPECT_TRUE(b.byUuid(uuidA)->isDeleted);
    // The deleted script stays in B's store as a marked record; the pull does not remove it.
    EXPECT_EQ(b.scripts().count(), 1);
}

TEST_F(ScriptSyncTest, PullSettlesEachRowByModificationTime)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    const QDateTime local = syncNow().addSecs(-600);
    struct Case {
        const char *name;
        qint64 remoteOffsetSecs; // against the local updatedAt
        bool localDirty;
        bool applied;
    };
    // The local script is ten minutes old, so an offset of 600 + 7200 puts the remote row exactly
    // two hours ahead of the device's clock. That is too far ahead to overwrite unsynchronised
    // text, but it is accepted when there is no local change to lose.
    const Case cases[] = {
        {"equal time: remote wins", 0, true, true},
        {"older remote: skipped", -1, false, false},
        {"newer remote over a clean script", 30, false, true},
        {"2 h ahead against a dirty script: skipped", 600 + 7200, true, false},
        {"2 h ahead against a clean script: applied", 600 + 7200, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty table, an empty store and no cursor, so the row under
        // test is pulled whatever its time and nothing from the case before takes part.
        table->rows.clear();
        device.db().writeTxn([&] { device.scripts().clear(); });
        device.prefs->remove(QLatin1String(syncLastPullTimeKey));
        OraScript script;
        script.uuid = uuidA;
        script.title = "Local";
        script.content = "local text";
        script.createdAt = local;
        script.updatedAt = local;
        // Without lastSyncedAt the script is dirty. A lastSyncedAt equal to updatedAt is enough to
        // make it clean.
        if (!c.localDirty)
            script.lastSyncedAt = local;
        device.db().writeTxn([&] { device.scripts().put(script); });
        table->addRow(device.userId(), uuidA, "Remote", syncTimestamp(local.addSecs(c.remoteOffsetSecs)));

        const SyncResult result = device.run();
        ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
        const OraScript after = *device.byUuid(uuidA);
        EXPECT_EQ(after.title, c.applied ? "Remote" : "Local");
        // A skipped dirty script is pushed afterwards; the row then holds the local text.
        if (!c.applied && c.localDirty) {
            EXPECT_EQ(table->row(uuidA)->value("title").toString(), "Local");
        }
    }
}

TEST_F(ScriptSyncTest, PulledRowsFillDefaultsAndTheCursorTrailsTheNewestRow)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    // Microseconds and an offset as the backend writes them; one row without any optional column.
    QVariantMap &full = table->addRow(device.userId(), uuidA, "Full", "2026-03-01T08:30:00.123456+00:00");
    // full refers to a row inside the table, so it is filled in before the append below, which may
    // move the rows in memory.
    full["tags"] = QStringList{"talk", "draft"};
    full["word_count"] = 42;
    table->rows.append(QVariantMap{{"id", uuidB},
                                   {"user_id", device.userId()},
                                   {"title", "Bare"},
                                   {"content", "bare text"},
                                   {"created_at", "2026-03-01T08:00:00Z"},
                                   {"updated_at", "2026-03-01T10:00:00+01:00"}});
    ASSERT_TRUE(device.run().success);

    const OraScript fullScript = *device.byUuid(uuidA);
    EXPECT_EQ(fullScript.tags, (QStringList{"talk", "draft"}));
    EXPECT_EQ(fullScript.wordCount, 42);
    // The row's .123456 seconds become 123 ms; the digits below a millisecond are dropped.
    EXPECT_EQ(fullScript.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 30, 0, 123), Qt::UTC));
    const OraScript bare = *device.byUuid(uuidB);
    EXPECT_EQ(bare.description, "");
    EXPECT_TRUE(bare.tags.isEmpty());
    EXPECT_EQ(bare.wordCount, 0);
    EXPECT_FALSE(bare.isDeleted);
    EXPECT_EQ(bare.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    // The newest row is Bare: 10:00 at +01:00 is 09:00 UTC. The cursor is stored one minute
    // earlier, at 08:59, so rows from that last minute are asked for again by the next run.
    EXPECT_EQ(device.cursor(), "2026-03-01T08:59:00.000Z");

    // Nothing new: the cursor stays; the next request asks for rows after it.
    hosts.primary.clearRequests();
    ASSERT_TRUE(device.run().success);
    // Bare comes once more, as 09:00 is after 08:59. The same newest time gives the same cursor,
    // so repeated runs do not let it creep.
    EXPECT_EQ(device.cursor(), "2026-03-01T08:59:00.000Z");
    const QUrlQuery query = hosts.primary.requestsTo("/rest/v1/ora_scripts").first().query();
    EXPECT_EQ(query.queryItemValue("updated_at", QUrl::FullyDecoded), "gt.2026-03-01T08:59:00.000Z");
    // The id as second key gives rows with equal times a fixed order, which paging needs when a
    // page ends between them.
    EXPECT_EQ(query.queryItemValue("order"), "updated_at.asc,id.asc");
    EXPECT_EQ(query.queryItemValue("limit"), "1000");

    // A row newer than the present moves the cursor to now, never past it.
    table->addRow(device.userId(), QUuid::createUuid().toString(QUuid::WithoutBraces), "Ahead",
                  syncTimestamp(syncNow().addSecs(600)));
    ASSERT_TRUE(device.run().success);
    // The row is ten minutes ahead, so the usual minute off would still leave the cursor nine
    // minutes in the future. Rows written in those nine minutes would then be missed.
    EXPECT_EQ(device.cursor(), syncTimestamp(syncNow()));
}

TEST_F(ScriptSyncTest, PushSendsValidUuidsOnlyAndRequestsCarryTheSession)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    // Upper case does not make a uuid invalid; this script must be uploaded while the other one is
    // skipped.
    const QString upper = uuidA.toUpper();
    device.create("Upper", upper);
    const OraScript invalid = device.create("Broken", "not-a-uuid");
    LogCapture log;
    ASSERT_TRUE(device.run().success);

    EXPECT_TRUE(table->row(upper));
    EXPECT_EQ(table->rowsOf(device.userId()).size(), 1);
    const QStringList warnings = log.warnings();
    EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(), [](const QString &line) {
        return line.endsWith("Skipping sync for script with invalid UUID: not-a-uuid");
    }));
    // Skipping is not marking: the script still counts as unsent, although the run as a whole
    // succeeded.
    EXPECT_TRUE(ScriptSyncService::needsPush(*device.scripts().get(invalid.id)));
    // The push follows the pull within a run, so the last request to the table is the upload.
    const TestRequest post = hosts.primary.requestsTo("/rest/v1/ora_scripts").last();
    EXPECT_EQ(post.method, "POST");
    // This preference turns the insert into an upsert: a row whose key already exists is updated
    // instead of refused.
    EXPECT_EQ(post.header("prefer"), "resolution=merge-duplicates");
    EXPECT_EQ(post.header("apikey"), "anon-key");
    EXPECT_EQ(post.header("authorization"), "Bearer " + device.backend->auth().currentSession()->accessToken.toUtf8());
    EXPECT_EQ(post.header("content-type"), "application/json");
}

TEST_F(ScriptSyncTest, DeletingCloudDataAndDetachingScriptsMakeEveryScriptNewAgain)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    device.create("One", uuidA);
    ASSERT_TRUE(device.run().success);
    table->addRow(userIdOf("bob@example.com"), uuidB, "Bob's", "2026-03-01T08:00:00.000Z");

    waitFor(device.sync().deleteCloudData());
    EXPECT_TRUE(table->rowsOf(device.userId()).isEmpty());
    EXPECT_EQ(table->rows.size(), 1) << "another user's rows stay";
    EXPECT_FALSE(device.cursor());
    // The sync mark goes together with the cloud rows. If it stayed, the next run would take the
    // script for uploaded and leave the cloud empty.
    EXPECT_TRUE(ScriptSyncService::needsPush(*device.byUuid(uuidA)));

    // The deletion took away One's sync mark, so this run uploads it again. Without it, detaching
    // would find no synchronised script to change.
    ASSERT_TRUE(device.run().success);
    // Has to be created after the run; otherwise the run would upload it too, and detaching would
    // change its uuid.
    const OraScript never = device.create("Never synced");
    waitFor(device.sync().detachLocalScriptsFromAccount());
    EXPECT_FALSE(device.byUuid(uuidA)) << "a synchronised script gets a new uuid";
    EXPECT_EQ(device.scripts().get(never.id)->uuid, never.uuid);
    for (const OraScript &script : device.scripts().getAll())
        EXPECT_FALSE(script.lastSyncedAt);
    EXPECT_FALSE(device.cursor());
}

TEST_F(ScriptSyncTest, FailedRunsReportTheirError)
{
    SyncDevice device(hosts);
    // Nobody is signed in yet. The run hands this back as a result and does not throw, so callers
    // look at success and error.
    EXPECT_EQ(device.run(), (SyncResult{false, QStringLiteral("未登录")}));

    device.signIn("ada@example.com");
    table->upgradeRequired = true;
    EXPECT_EQ(device.run(), (SyncResult{false, QStringLiteral("cloud_sync_upgrade_required")}));
    // A direct request shows the fields of the refusal that a run reduces to one error text.
    // waitFor rethrows the exception held by the future.
    try {
        waitFor(device.backend->restGet("ora_scripts", QUrlQuery()));
        ADD_FAILURE() << "the refusal must throw";
    } catch (const BackendException &error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.code(), "P0001");
        EXPECT_EQ(error.details(), "app version below the minimum");
        EXPECT_EQ(error.hint(), "update the app");
    }
    table->upgradeRequired = false;

    // A row with a null title: the whole pull rolls back, no cursor, no push.
    device.create("Local", uuidB);
    table->addRow(device.userId(), QUuid::createUuid().toString(QUuid::WithoutBraces), "Good",
                  "2026-03-01T08:00:00.000Z");
    table->addRow(device.userId(), uuidA, "Bad", "2026-03-01T08:10:00.000Z")["title"] = QVariant::fromValue(nullptr);
    hosts.primary.clearRequests();
    const SyncResult result = device.run();
    EXPECT_FALSE(result.success);
    // Only Local is left. Good lies ten minutes before Bad and is itself a valid row, yet it is
    // not kept either.
    EXPECT_EQ(device.scripts().count(), 1);
    EXPECT_FALSE(device.cursor());
    for (const TestRequest &request : hosts.primary.requests())
        EXPECT_NE(request.method, "POST");
}

TEST_F(ScriptSyncTest, BackendGoneDuringThePushKeepsWhatWasMarked)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    QList<qint64> ids;
    for (int i = 0; i < 4; ++i)
        ids.append(device.create(QStringLiteral("Script %1").arg(i)).id);
    // The first run uploads all four scripts and marks them, so the edits below alone decide what
    // the second run has to push.
    ASSERT_TRUE(device.run().success);
    for (qint64 id : ids)
        device.edit(id, "changed");

    int posts = 0;
    // Declared after posts and therefore destroyed before it, so the connection is gone before the
    // counter its handler uses.
    QObject context;
    // The handler runs when the request is recorded, before the answer, so the reset already hits
    // the third upload. Both hosts are switched, or that upload could still get through by the
    // fallback host.
    const auto dropThirdPost = [&](const TestRequest &request) {
        if (request.method == "POST" && ++posts == 3) {
            hosts.primary.setBehaviour(TestBackend::Behaviour::reset);
            hosts.fallback.setBehaviour(TestBackend::Behaviour::reset);
        }
    };
    QObject::connect(&hosts.primary, &TestBackend::requestRecorded, &context, dropThirdPost);
    const SyncResult result = device.run();
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.error.value_or("").isEmpty());
    // Scripts are marked one by one as their uploads are answered, not together at the end. Two of
    // the four uploads got through, so a later run has only the last two to send.
    EXPECT_FALSE(ScriptSyncService::needsPush(*device.scripts().get(ids[0])));
    EXPECT_FALSE(ScriptSyncService::needsPush(*device.scripts().get(ids[1])));
    EXPECT_TRUE(ScriptSyncService::needsPush(*device.scripts().get(ids[2])));
    EXPECT_TRUE(ScriptSyncService::needsPush(*device.scripts().get(ids[3])));
    // The second run's pull reads back the four rows of the first run, dated 09:00, and puts the
    // cursor a minute before them.
    EXPECT_EQ(device.cursor(), "2026-03-01T08:59:00.000Z") << "the pull before the push stands";
}

TEST_F(SyncFaultTest, AnEditSavedDuringItsUploadIsKept)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    const OraScript script = device.create("Draft", uuidA);
    QObject context;
    // Only a POST switches the host to holding, so the pull is answered normally and the run stops
    // exactly in its upload.
    QObject::connect(&hosts.primary, &TestBackend::requestRecorded, &context, [&](const TestRequest &request) {
        if (request.method == "POST")
            hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    });
    // Started without waiting, because the edit has to be saved while the run is still open.
    QFuture<SyncResult> run = device.sync().runSync();
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    device.edit(script.id, "edited while uploading");
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    // Disconnected before anything else is sent. Otherwise the POST of the second run below would
    // switch the host back to holding, and that run would never end.
    QObject::disconnect(&hosts.primary, nullptr, &context, nullptr);
    hosts.primary.releaseHeld();
    ASSERT_TRUE(waitFor(run).success);

    const OraScript stored = *device.scripts().get(script.id);
    EXPECT_EQ(stored.content, "edited while uploading");
    // The finished upload carried the old text. Marking the script as synchronised now would keep
    // the edit from ever being pushed.
    EXPECT_TRUE(ScriptSyncService::needsPush(stored));
    ASSERT_TRUE(device.run().success);
    EXPECT_EQ(table->row(uuidA)->value("content").toString(), "edited while uploading");
    EXPECT_FALSE(ScriptSyncService::needsPush(*device.scripts().get(script.id)));
}

TEST_F(SyncFaultTest, ACappedServerLosesNoRowsAcrossPages)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    // The server returns at most 7 rows although more are asked for, so a page shorter than the
    // limit must not be taken for the last one.
    table->rowCap = 7;
    const QDateTime base(QDate(2026, 3, 1), QTime(7, 0), Qt::UTC);
    for (int i = 0; i < 20; ++i) {
        // Rows 6, 7 and 8 share one time across the border of the first page.
        const int minute = i >= 6 && i <= 8 ? 6 : i;
        table->addRow(device.userId(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                      QStringLiteral("Row %1").arg(i), syncTimestamp(base.addSecs(60 * minute)));
    }
    ASSERT_TRUE(device.run().success);
    // The first page ends with row 6 at 07:06, and rows 7 and 8 have that same time. A next page
    // asking for later times only would miss both and leave 18 scripts.
    EXPECT_EQ(device.scripts().count(), 20);
    // Row 19 is the newest, at 07:19, so the cursor stands at 07:18.
    EXPECT_EQ(device.cursor(), syncTimestamp(base.addSecs(60 * 19 - 60)));
}

TEST_F(SyncFaultTest, TheNextAccountGetsItsOlderRows)
{
    SyncDevice device(hosts);
    table->addRow(userIdOf("bob@example.com"), uuidB, "Bob's old script", "2026-03-01T07:00:00.000Z");
    table->addRow(userIdOf("ada@example.com"), uuidA, "Ada's script", "2026-03-01T08:30:00.000Z");
    device.container->read(syncServiceProvider); // listens for the sign-out
    device.signIn("ada@example.com");
    ASSERT_TRUE(device.run().success);
    ASSERT_EQ(device.cursor(), "2026-03-01T08:29:00.000Z");

    waitFor(device.backend->auth().signOut()); // the desktop row: local scripts stay
    // With Ada's cursor of 08:29 still in place, Bob's row of 07:00 would lie before it and his
    // first pull would not ask for it.
    EXPECT_FALSE(device.cursor());
    device.signIn("bob@example.com");
    device.run();
    EXPECT_TRUE(device.byUuid(uuidB));

    // A cursor kept for another user is not used either.
    device.prefs->setString(QLatin1String(syncLastPullTimeKey), "2026-03-01T09:00:00.000Z");
    device.prefs->setString(QLatin1String(syncLastPullUserKey), userIdOf("ada@example.com"));
    // The stored cursor names Ada's user id. For Bob the pull starts at the epoch, as if no cursor
    // were stored, and so covers all his rows.
    EXPECT_EQ(device.sync().pullCursorFor(userIdOf("bob@example.com")), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST_F(SyncFaultTest, ARowIdInAnotherCaseUpdatesTheSameScript)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    const QString upper = uuidA.toUpper();
    device.create("Upper", upper);
    ASSERT_TRUE(device.run().success);
    table->rows.clear();
    // The row comes back with the id in lower case, while the device holds the script in upper
    // case.
    table->addRow(device.userId(), uuidA, "Changed elsewhere", syncTimestamp(syncNow().addSecs(30)));
    device.clock.advanceMicros(60'000'000);
    ASSERT_TRUE(device.run().success);
    // Comparing the ids as exact text would have added a second script beside the first.
    EXPECT_EQ(device.scripts().count(), 1);
    EXPECT_EQ(device.byUuid(upper)->title, "Changed elsewhere");
}

TEST_F(SyncFaultTest, DeletingCloudDataSignedOutFails)
{
    SyncDevice device(hosts);
    EXPECT_EQ(failureOf(device.sync().deleteCloudData()), "未登录");
    // The refusal comes before any request, so nothing reaches the table.
    EXPECT_TRUE(hosts.primary.requestsTo("/rest/v1/ora_scripts").isEmpty());
}

TEST_F(SyncFaultTest, APullThatDoesNotMoveOnStopsWithAnError)
{
    // With the cursor ignored, the first request brings 3 rows. Being short does not end the pull,
    // and the second request brings the same 3, which stops it: 2 requests. With the limit
    // ignored, the first answer already holds 11 rows for a page of 10: 1 request.
    struct Case {
        const char *name;
        bool ignoreCursor;
        bool ignoreLimit;
        int rows;
        const char *error;
        qsizetype requests;
    } cases[] = {
        {"a server that ignores the cursor", true, false, 3,
         "The backend sent rows it had already sent; the pull stopped", 2},
        {"a server that ignores the page size", false, true, 11,
         "The backend sent 11 rows where 10 were asked for; the pull stopped", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SyncDevice device(hosts);
        device.signIn("ada@example.com");
        // The table belongs to the fixture and outlives the device of one case, so the rows of the
        // case before have to be removed by hand.
        table->rows.clear();
        table->ignoreCursor = c.ignoreCursor;
        table->ignoreLimit = c.ignoreLimit;
        addSpacedRows(*table, device.userId(), c.rows);
        device.create("Local", uuidA);
        hosts.primary.clearRequests();
        // The limits are, in order, the rows of a page, the pages of a run and the rows applied in
        // one commit.
        const auto sync = limitedSync(device, {10, 50, 250});
        EXPECT_EQ(waitFor(sync->runSync()), (SyncResult{false, QString::fromUtf8(c.error)}));
        EXPECT_EQ(hosts.primary.requestsTo("/rest/v1/ora_scripts").size(), c.requests);
        EXPECT_EQ(device.scripts().count(), 1) << "nothing of the pull is applied";
        EXPECT_FALSE(device.cursor());
        EXPECT_FALSE(table->row(uuidA)) << "no push after a failed pull";
    }
}

TEST_F(SyncFaultTest, OneRunPullsAtMostItsPagesAndTheNextRunGoesOn)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    addSpacedRows(*table, device.userId(), 35);
    // Three pages of 10 rows take 30 of the 35. Reaching the page limit is no failure: the run
    // applies what it has and succeeds.
    const auto sync = limitedSync(device, {10, 3, 250});
    ASSERT_TRUE(waitFor(sync->runSync()).success);
    EXPECT_EQ(hosts.primary.requestsTo("/rest/v1/ora_scripts").size(), 3);
    EXPECT_EQ(device.scripts().count(), 30);
    const QDateTime row29(QDate(2026, 3, 1), QTime(7, 58), Qt::UTC);
    // Row 29 is the last one pulled, at 07:00 plus 58 minutes, so the cursor is 07:57. It follows
    // what was read, not the newest row on the server.
    EXPECT_EQ(device.cursor(), syncTimestamp(row29.addSecs(-60)));

    // Starting from 07:57, this run reads row 29 again, which lands on its existing script, and
    // then rows 30 to 34, which makes 35.
    ASSERT_TRUE(waitFor(sync->runSync()).success);
    EXPECT_EQ(device.scripts().count(), 35);
}

TEST_F(ScriptSyncTest, PulledRowsAreAppliedInBatchesWithTheEventLoopBetween)
{
    SyncDevice device(hosts);
    device.signIn("ada@example.com");
    addSpacedRows(*table, device.userId(), 20);
    // What a screen would see: each commit is followed by a turn of the event loop.
    QList<qint64> seen;
    // The count is taken one turn of the event loop after a commit, not inside the signal. If the
    // batches were committed without returning to the loop, all the timers would fire at the end
    // and see 20.
    QObject::connect(&device.db(), &AppDatabase::collectionChanged, &device.db(),
                     [&] { QTimer::singleShot(0, &device.db(), [&] { seen.append(device.scripts().count()); }); });
    // Twenty rows in commits of 5 give four commits; the single page of up to 1000 rows plays no
    // part in the split.
    const auto sync = limitedSync(device, {1000, 50, 5});
    ASSERT_TRUE(waitFor(sync->runSync()).success);
    EXPECT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (QList<qint64>{5, 10, 15, 20}));
}
