// Start-up repair, demo refresh and demo seeding.
#include "support/library/DatabaseTestSupport.h"

#include "core/PreferencesStore.h"
#include "library/DatabaseMaintenance.h"
#include "library/DemoScripts.h"
#include "library/ScriptCollection.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

namespace {
// The clock handed to the maintenance calls stands still at this moment, so the tests can compare
// stored dates exactly instead of within a tolerance.
const QDateTime fixedNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

// Every test starts with its own temporary directory, a new database and a preferences file path
// inside it, so neither flags nor scripts pass from one test to the next.
class MaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = openTestDatabase(dir.path());
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    }

    // Wraps the write in a transaction and returns the id that put gives, which the tests keep to
    // find the same row again after maintenance.
    qint64 store(const OraScript &script)
    {
        return db->writeTxn([&] { return scriptsCollection(*db).put(script); });
    }
    // Counts soft-deleted rows too, while liveList sees only what the active query returns. A
    // deleted demo therefore shows up as all() 2 and liveList() 1.
    QList<OraScript> all() { return scriptsCollection(*db).getAll(); }
    QList<OraScript> liveList() { return ScriptCollection::readActiveNewestFirst(db->connection()); }
    // Uses whatever prefs points to at the time of the call, so a test can swap the store between
    // two passes to play a start with other preferences.
    void runAll()
    {
        runDatabaseMaintenance(*db, *prefs, [] { return fixedNow; });
    }

    // Declared before the database and the preferences, so it is destroyed after them and the
    // directory goes away only when their owners are gone.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::shared_ptr<PreferencesStore> prefs;
};

// Builds a script that carries the demo's own title, description and tags but any text. The old
// date utcAt(1) lets a test see whether the refresh touched updatedAt.
OraScript demoCopy(const DemoScriptText &demo, const QString &content, const QString &uuid)
{
    OraScript script = makeScript(demo.title, uuid, utcAt(1), content);
    script.description = demo.description;
    script.tags = demo.tags;
    return script;
}
} // namespace

TEST(DemoTexts, AreTrimmedParagraphsWhoseDigestsAreKnown)
{
    const QRegularExpression uuidShape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    struct Case {
        const DemoScriptText &demo;
        int paragraphs;
        QString lastCharacter;
    };
    for (const Case &c :
         {Case{chineseDemoScript(), 7, QStringLiteral("！")}, Case{englishDemoScript(), 8, QStringLiteral("🌟")}}) {
        const QString &text = c.demo.content;
        EXPECT_EQ(text, text.trimmed());
        // Splitting gives one piece more than there are separators, so 7 paragraphs mean six blank
        // lines between them.
        EXPECT_EQ(text.split(QStringLiteral("\n\n")).size(), c.paragraphs);
        // The count alone would not notice a wider gap: "a", three newlines, "b" still splits into
        // two pieces, the second one starting with a newline.
        EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n")));
        EXPECT_TRUE(text.endsWith(c.lastCharacter));
        // Must hold before first() and last() are used. The last entry is the current text, which
        // leaves the first as the outdated wording that the refresh test stores.
        ASSERT_EQ(c.demo.earlierContents.size(), 2);
        EXPECT_EQ(c.demo.earlierContents.last(), text);
        // Each shipped text must stay recognisable by digest, also after rewording.
        for (const QString &earlier : c.demo.earlierContents)
            EXPECT_TRUE(knownDemoDigests().contains(contentDigest(earlier)));
    }
    // A fixed digest for a fixed input pins the digest function itself. If its result changed,
    // texts already stored by users would no longer match the known digests.
    EXPECT_EQ(contentDigest(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(MaintenanceTest, FreshInstallSeedsBothDemosEnglishFirstAndOnlyOnce)
{
    runAll();
    const QList<OraScript> list = liveList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).title, QStringLiteral("Oratelle Demo Script"));
    EXPECT_EQ(list.at(1).title, QStringLiteral("Oratelle演示文稿"));
    // The English demo is dated one second after the Chinese one. That second is what puts it
    // first in a newest-first list.
    EXPECT_EQ(list.at(0).updatedAt, fixedNow.addSecs(1));
    EXPECT_EQ(list.at(1).createdAt, fixedNow);
    EXPECT_EQ(list.at(0).tags, (QStringList{"demo", "tutorial"}));
    // The count equals QString::size(), so it is the number of UTF-16 units in the text and not a
    // number of words.
    EXPECT_EQ(list.at(1).wordCount, chineseDemoScript().content.size());
    EXPECT_NE(list.at(0).uuid, list.at(1).uuid);
    EXPECT_EQ(prefs->getBool(QStringLiteral("default_scripts_v3")), std::optional<bool>(true));

    // By now the flag is set and the library is not empty, so the second pass has no ground to
    // seed again.
    runAll();
    EXPECT_EQ(all().size(), 2);
}

// Demos are created when the flag is not true or when nothing at all is stored. Deleted scripts
// count as stored, so a user who deleted everything does not get the demos back.
TEST_F(MaintenanceTest, SeedingDependsOnTheFlagAndTheStoredCount)
{
    struct Case {
        const char *name;
        // No value means that the key is missing, which is a different state from a stored false;
        // both lead to seeding.
        std::optional<bool> flag;
        bool storeDeletedScript;
        bool storeLiveScript;
        // Counts all rows, deleted ones included: one stored script plus two demos makes 3 in the
        // third case, while the first case stays at its 1 deleted script.
        int expectedTotal;
    };
    const Case cases[] = {
        {"flag set, only deleted scripts: nothing created", true, true, false, 1},
        {"flag set, library empty: demos again", true, false, false, 2},
        {"no flag, scripts present: demos beside them", std::nullopt, false, true, 3},
        {"flag false, library empty: demos", false, false, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one preferences file, so each must first drop the rows
        // and the flag that the case before it left behind.
        db->writeTxn([&] { scriptsCollection(*db).clear(); });
        prefs->remove(QStringLiteral("default_scripts_v3"));
        if (c.flag)
            prefs->setBool(QStringLiteral("default_scripts_v3"), *c.flag);
        if (c.storeDeletedScript) {
            OraScript deleted = makeScript("Mine", QStringLiteral("d-1"), utcAt(1));
            deleted.isDeleted = true;
            store(deleted);
        }
        if (c.storeLiveScript)
            store(makeScript("Mine", QStringLiteral("l-1"), utcAt(1)));
        // Calls the seeding step alone, so that repair and refresh cannot change the rows being
        // counted.
        createDefaultScripts(*db, *prefs, [] { return fixedNow; });
        EXPECT_EQ(all().size(), c.expectedTotal);
        // The flag ends up true in each case, also where nothing was created or where it was
        // stored as false.
        EXPECT_EQ(prefs->getBool(QStringLiteral("default_scripts_v3")), std::optional<bool>(true));
    }
}

TEST_F(MaintenanceTest, LostPreferencesNeverDuplicateOrReviveDemos)
{
    runAll();
    ASSERT_EQ(all().size(), 2);
    // The user deletes the English demo and edits the Chinese one; then the preferences are lost.
    for (OraScript script : all()) {
        if (script.title == englishDemoScript().title)
            script.isDeleted = true;
        else
            script.content += QStringLiteral("我的修改");
        // The script still has the id it was read with, so this overwrites its row; the total of 2
        // checked below depends on that.
        store(script);
    }
    // A path that was not used before gives a store without the flag, as on a first start, while
    // the database keeps its rows.
    prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("lost.json")));
    runAll();
    // Both demos are recognised, the deleted one and the edited one, so none is added, and the
    // deleted one stays deleted: two rows, one live.
    EXPECT_EQ(all().size(), 2);
    EXPECT_EQ(liveList().size(), 1);
    EXPECT_EQ(prefs->getBool(QStringLiteral("default_scripts_v3")), std::optional<bool>(true));

    // A renamed demo with an unchanged text is still the demo; only the missing one is added.
    db->writeTxn([&] { scriptsCollection(*db).clear(); });
    // Only the text ties this script to the Chinese demo, because its title is different and its
    // uuid is the test's own.
    OraScript renamed = makeScript("My copy", QStringLiteral("r-1"), utcAt(1), chineseDemoScript().content);
    store(renamed);
    prefs->remove(QStringLiteral("default_scripts_v3"));
    createDefaultScripts(*db, *prefs, [] { return fixedNow; });
    ASSERT_EQ(all().size(), 2);
    // The renamed script was stored first, so the demo added by the seeding is expected in second
    // place.
    EXPECT_EQ(all().at(1).title, englishDemoScript().title);
}

TEST_F(MaintenanceTest, RepairKeepsTheNewestOfEachUuidWithOneWarning)
{
    // Duplicates can only come from a database without the unique index.
    db->connection().exec("DROP INDEX OraScript_uuid");
    // The first pair differs in date, so the later one wins. It also has the higher id; the pair
    // after it shows what decides when the dates are equal.
    const qint64 older = store(makeScript("older", "dup-a", utcAt(1)));
    const qint64 newer = store(makeScript("newer", "dup-a", utcAt(2)));
    // Equal dates leave the id to decide, and the higher one is kept.
    const qint64 tieLow = store(makeScript("tie low id", "dup-b", utcAt(3)));
    const qint64 tieHigh = store(makeScript("tie high id", "dup-b", utcAt(3)));
    const qint64 single = store(makeScript("single", "solo", utcAt(4)));

    // Capturing starts just before the repair, so the warnings counted below are the repair's own.
    LogCapture log;
    repairScripts(*db, [] { return fixedNow; });

    QList<qint64> ids;
    for (const OraScript &script : all())
        ids.append(script.id);
    // The survivors are the rows themselves with their old ids, not new copies, and a uuid that
    // occurs once is left alone.
    EXPECT_EQ(ids, (QList<qint64>{newer, tieHigh, single}));
    Q_UNUSED(older);
    Q_UNUSED(tieLow);
    // One row went from each pair, and the two removals share a single line instead of giving one
    // each.
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().endsWith(QStringLiteral("Removed 2 duplicate scripts by uuid")));
    // The index can be rebuilt: no duplicate is left.
    EXPECT_NO_THROW(db->connection().exec("CREATE UNIQUE INDEX OraScript_uuid ON OraScript (uuid)"));

    // A second repair finds nothing to remove and must stay silent, so the count of warnings
    // remains 1.
    repairScripts(*db, [] { return fixedNow; });
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST_F(MaintenanceTest, RepairGivesFreshIdentitiesToLegacyAndBlankUuids)
{
    OraScript legacy = makeScript("demo", "00000000-0000-4000-a000-000000000001", utcAt(1));
    // Stored as deleted to show that a legacy script comes back to life when it gets its new
    // identity.
    legacy.isDeleted = true;
    const qint64 legacyId = store(legacy);
    const qint64 legacyEnglishId = store(makeScript("demo en", "default-en-oratelle-demo", utcAt(1)));
    // Spaces alone count as no uuid.
    const qint64 blankId = store(makeScript("blank", "   ", utcAt(1)));
    OraScript none = makeScript("none", QString(), utcAt(1));
    // Empties the optional, so the script has no uuid at all. That is a separate case from the
    // blank string above.
    none.uuid.reset();
    const qint64 noneId = store(none);

    repairScripts(*db, [] { return fixedNow; });

    const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    auto scripts = scriptsCollection(*db);
    // Repair changes the uuid but keeps the row, so the ids taken when storing still find the
    // scripts.
    for (qint64 id : {legacyId, legacyEnglishId, blankId, noneId}) {
        const OraScript script = *scripts.get(id);
        ASSERT_TRUE(script.uuid);
        EXPECT_TRUE(v4.match(*script.uuid).hasMatch()) << script.uuid->toStdString();
    }
    // Here the repair does more than replace the uuid: the script is live again and carries the
    // date of the repair.
    EXPECT_FALSE(scripts.get(legacyId)->isDeleted);
    EXPECT_EQ(scripts.get(legacyId)->updatedAt, fixedNow);
    // Scripts that only lacked an identity keep their dates.
    EXPECT_EQ(scripts.get(blankId)->updatedAt, utcAt(1));
    // Scripts without an identity are not duplicates of one another, so none of the four is
    // removed.
    EXPECT_EQ(all().size(), 4);
}

TEST_F(MaintenanceTest, DemoRefreshReplacesOnlyUneditedLiveDemos)
{
    const DemoScriptText &zh = chineseDemoScript();
    const DemoScriptText &en = englishDemoScript();
    // An outdated text with the demo's title and tags, which is the plain case for a refresh.
    const qint64 previousZh = store(demoCopy(zh, zh.earlierContents.first(), "zh-old"));
    // Matched by tags although the description was changed.
    OraScript previousEn = demoCopy(en, en.earlierContents.first(), "en-old");
    previousEn.description = QStringLiteral("my notes");
    const qint64 previousEnId = store(previousEn);
    // The added words make this a text of the user's own, which must survive although title, tags
    // and description are still the demo's.
    const qint64 edited = store(demoCopy(en, en.content + QStringLiteral(" Extra."), "en-edited"));
    OraScript deleted = demoCopy(zh, zh.earlierContents.first(), "zh-deleted");
    deleted.isDeleted = true;
    const qint64 deletedId = store(deleted);
    // Text and tags match an old demo, but the title is different, and that is enough to leave the
    // script as it is.
    OraScript notADemo = demoCopy(en, en.earlierContents.first(), "other");
    notADemo.title = QStringLiteral("My talk");
    const qint64 otherId = store(notADemo);

    syncDemoScripts(*db);

    auto scripts = scriptsCollection(*db);
    const OraScript zhNow = *scripts.get(previousZh);
    EXPECT_EQ(zhNow.content, zh.content);
    EXPECT_EQ(zhNow.wordCount, zh.content.size());
    // Date and uuid stay, so a refresh does not move the demo up in a newest-first list or make it
    // look like another script.
    EXPECT_EQ(zhNow.updatedAt, utcAt(1));
    EXPECT_EQ(zhNow.uuid, QStringLiteral("zh-old"));
    const OraScript enNow = *scripts.get(previousEnId);
    EXPECT_EQ(enNow.content, en.content);
    // A refreshed demo gets its description back along with the text, so the changed note is
    // overwritten.
    EXPECT_EQ(enNow.description, en.description);
    EXPECT_EQ(scripts.get(edited)->content, en.content + QStringLiteral(" Extra."));
    EXPECT_EQ(scripts.get(deletedId)->content, zh.earlierContents.first());
    EXPECT_EQ(scripts.get(otherId)->content, en.earlierContents.first());
}

TEST_F(MaintenanceTest, FailingStepEndsThePassWithOneErrorLine)
{
    // A directory where the preferences file should be: every write fails.
    QTemporaryDir blocked;
    const QString prefsPath = blocked.filePath(QStringLiteral("prefs.json"));
    QDir().mkpath(prefsPath);
    PreferencesStore failing(prefsPath);
    LogCapture log;
    // The call has to return normally: the failure ends up in the log and does not reach the
    // caller as an exception.
    runDatabaseMaintenance(*db, failing, [] { return fixedNow; });
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors().first().endsWith(QStringLiteral("Maintenance error")));
    // The demos of this pass are stored; the flag could not be, so the next start checks again.
    EXPECT_EQ(all().size(), 2);
}
