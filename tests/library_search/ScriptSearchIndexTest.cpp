// The home's text search over a real database: the matching rule, an index that follows every
// write, and answers that come off the calling thread, the newest only.
#include "support/library/DatabaseTestSupport.h"

#include "library/ScriptCollection.h"
#include "library/ScriptSearchIndex.h"

#include <QCoreApplication>
#include <QThread>

namespace {

struct SearchFixture : ::testing::Test {
    QTemporaryDir dir;
    // The app's own lock wait: the index catches up on the database's reader thread while the
    // test writes, and a writer that met a catch-up batch would otherwise fail at once.
    std::shared_ptr<AppDatabase> database = AppDatabase::open(dir.path(), AppDatabase::Options{});

    qint64 put(const QString &title, const QString &content, bool deleted = false)
    {
        OraScript script = makeScript(title, QString(), utcAt(int(++writes % 60)), content);
        script.uuid = QStringLiteral("uuid-%1").arg(writes);
        script.isDeleted = deleted;
        return database->writeTxn([&] { return scriptsCollection(*database).put(script); });
    }
    QSet<qint64> search(const QString &query)
    {
        ScriptSearchIndex::catchUp(database->connection());
        return ScriptSearchIndex::matchingIds(database->connection(), query);
    }
    int writes = 0;
};

} // namespace

TEST_F(SearchFixture, FindsLowerCasedTitlesAndTextsOfActiveScripts)
{
    const qint64 demo = put(QStringLiteral("Oratelle Demo Script"), QStringLiteral("Hello world"));
    const qint64 keynote = put(QStringLiteral("Talk"), QStringLiteral("The KEYNOTE opens with Ünïcode ÄBC"));
    const qint64 chinese = put(QStringLiteral("发布会"), QStringLiteral("欢迎来到2024年大会。𠀋字"));
    const qint64 symbols = put(QStringLiteral("Pricing"), QStringLiteral("Costs [draft] *maybe* 50% off? a_b"));
    put(QStringLiteral("Old demo"), QStringLiteral("keynote"), true);

    const struct {
        const char *query;
        QSet<qint64> ids;
    } cases[] = {
        {"  DEMO ", {demo}},             // the title, trimmed, any case; never a deleted script
        {"keynote opens", {keynote}},    // the text, across words
        {"äbc", {keynote}},              // letters beyond ASCII fold too
        {"o", {demo, keynote, symbols}}, // one letter: every script holding it
        {"大会", {chinese}},             // two characters
        {"𠀋字", {chinese}},             // beyond the BMP
        {"[draft]", {symbols}},          // pattern characters stand for themselves
        {"*maybe*", {symbols}},          //
        {"50% off?", {symbols}},         //
        {"a_b", {symbols}},              //
        {"d*", {}},                      //
        {"demo script hello", {}},       // title and text are not one text
        {"absent", {}},
    };
    for (const auto &c : cases) {
        const QString query = QString::fromUtf8(c.query);
        EXPECT_EQ(search(query), c.ids) << c.query;
        // The same answer as reading every script.
        EXPECT_EQ(search(query), ScriptCollection::readActiveIdsMatching(database->connection(), query)) << c.query;
    }
}

TEST_F(SearchFixture, TheIndexFollowsWritesAndIsBuiltForAnExistingLibrary)
{
    // Scripts written before any index existed are all taken when it is first made.
    const qint64 first = put(QStringLiteral("First"), QStringLiteral("alpha"));
    const qint64 second = put(QStringLiteral("Second"), QStringLiteral("beta"));
    const qint64 third = put(QStringLiteral("Third"), QStringLiteral("gamma"));
    EXPECT_EQ(ScriptSearchIndex::catchUp(database->connection()), 3);
    EXPECT_EQ(ScriptSearchIndex::catchUp(database->connection()), 0);

    // An edit, a deletion, a script marked deleted and a new one: only those are taken again.
    OraScript edited = *scriptsCollection(*database).get(first);
    edited.content = QStringLiteral("alpine");
    database->writeTxn([&] { scriptsCollection(*database).put(edited); });
    database->writeTxn([&] { scriptsCollection(*database).deleteId(second); });
    OraScript hidden = *scriptsCollection(*database).get(third);
    hidden.isDeleted = true;
    database->writeTxn([&] { scriptsCollection(*database).put(hidden); });
    const qint64 fourth = put(QStringLiteral("Fourth"), QStringLiteral("alpha again"));
    EXPECT_EQ(ScriptSearchIndex::catchUp(database->connection()), 4);

    EXPECT_EQ(search(QStringLiteral("alp")), (QSet<qint64>{first, fourth}));
    EXPECT_EQ(search(QStringLiteral("alpha")), QSet<qint64>{fourth});
    EXPECT_TRUE(search(QStringLiteral("beta")).isEmpty());
    EXPECT_TRUE(search(QStringLiteral("gamma")).isEmpty());
}

TEST_F(SearchFixture, AnswersOnTheCallingThreadWithTheNewestSearchOnly)
{
    const qint64 alpha = put(QStringLiteral("Alpha"), QStringLiteral("first text"));
    ScriptSearchIndex index(database);
    QStringList answered;
    QSet<qint64> found;
    index.search(QStringLiteral("first"), [&](const QSet<qint64> &) { answered << QStringLiteral("first"); });
    index.search(QStringLiteral("alpha"), [&](const QSet<qint64> &ids) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        answered << QStringLiteral("alpha");
        found = ids;
    });
    ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty(); }));
    EXPECT_EQ(answered, QStringList{QStringLiteral("alpha")});
    EXPECT_EQ(found, QSet<qint64>{alpha});

    // A script committed after the index was made is found by the next search.
    const qint64 beta = put(QStringLiteral("Beta"), QStringLiteral("second text"));
    found.clear();
    index.search(QStringLiteral("TEXT"), [&](const QSet<qint64> &ids) { found = ids; });
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_EQ(found, (QSet<qint64>{alpha, beta}));
}
