// A damaged database file: the start-up failure view offers to keep it aside and start anew.
#include "account/AuthProviders.h"
#include "app/DatabaseStartupStep.h"
#include "app/ui/HomePage.h"
#include "app/ui/StartupGate.h"
#include "core/AppLocalizations.h"
#include "core/SharedPreferencesProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/Navigator.h"
#include "library/AppDatabase.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseMaintenance.h"
#include "library/ScriptActions.h"
#include "library/ScriptCollection.h"
#include "library/ScriptProviders.h"
#include "library/ScriptSearchIndex.h"
#include "library/SqliteConnection.h"
#include "support/Screenshots.h"
#include "support/library/LibraryStartFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace {

const QDateTime recoveryTime(QDate(2026, 12, 17), QTime(6, 30, 5), Qt::UTC);

// A library file of random bytes where the library should be.
struct DamagedLibrary : LibraryStartFixture {
    QByteArray damagedBytes;

    void SetUp() override
    {
        QDir().mkpath(documents);
        damagedBytes.resize(64 * 1024);
        QRandomGenerator generator(7);
        for (char &byte : damagedBytes)
            byte = char(generator.generate());
        writeFile(databasePath, damagedBytes);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<StartupGate> makeGate()
    {
        auto gate = std::make_unique<StartupGate>(
            [this] { return QList<StartupStep>{databaseStartupStep(*service, [this] { return prefs; })}; },
            [](QWidget *parent) { return new QWidget(parent); });
        gate->setRecoveryOffer(damagedDatabaseRecovery(*service, [] { return recoveryTime; }));
        return gate;
    }
};

} // namespace

TEST_F(DamagedLibrary, FailureViewKeepsTheFileAsideAndStartsAnEmptyLibrary)
{
    std::unique_ptr<StartupGate> gate = makeGate();
    // The app puts the view in a frame of its own (the menu bar's), as here.
    gate->setFailureFrame([](QWidget *view) {
        auto *frame = new QWidget;
        (new QVBoxLayout(frame))->addWidget(view);
        return frame;
    });
    gate->resize(640, 480);
    gate->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->phase() == StartupGate::Phase::failed; }, 5000));
    EXPECT_TRUE(gate->errorText().contains(QStringLiteral("not a database")));
    const QString aside = databasePath + QStringLiteral(".damaged-20261217-063005");
    EXPECT_TRUE(gate->failureView()->isVisible());
    ASSERT_TRUE(gate->recoveryButton()->isVisible());
    // Retry stays beside it: the file may have been put back by hand meanwhile.
    EXPECT_TRUE(gate->retryButton()->isVisible());
    EXPECT_TRUE(gate->recoveryText()->text().contains(QDir::toNativeSeparators(aside)));
    saveScreenshot(gate.get(), QStringLiteral("startup-damaged-database.png"));

    gate->recoveryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->phase() == StartupGate::Phase::ready; }, 5000));
    ASSERT_TRUE(service->isOpen());
    EXPECT_EQ(scriptsCollection(*service->database()).count(), 0);
    // The damaged file is kept, byte for byte, beside the new library.
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damagedBytes);
    EXPECT_TRUE(QFile::exists(databasePath));
}

TEST_F(DamagedLibrary, OtherFailuresOfferNoRecoveryAndNothingIsEverOverwritten)
{
    // A failure of another kind (the documents folder is a file): Retry only.
    const StartupRecoveryOffer offer = damagedDatabaseRecovery(*service, [] { return recoveryTime; });
    EXPECT_FALSE(offer(std::make_exception_ptr(DatabaseError(QStringLiteral("disk I/O error"), 10))));
    EXPECT_FALSE(offer(std::make_exception_ptr(std::runtime_error("other"))));
    EXPECT_TRUE(offer(std::make_exception_ptr(DatabaseError(QStringLiteral("malformed"), 11))));

    // A second damaged file in the same second gets its own name; companions move with it.
    const QString first = damagedDatabaseAsidePath(databasePath, recoveryTime);
    writeFile(first, "earlier copy");
    writeFile(databasePath + QStringLiteral("-wal"), "wal");
    const QString second = damagedDatabaseAsidePath(databasePath, recoveryTime);
    EXPECT_EQ(second, first + QStringLiteral("-2"));
    EXPECT_THROW(keepDamagedDatabaseAside(databasePath, first), DatabaseError);
    keepDamagedDatabaseAside(databasePath, second);
    EXPECT_FALSE(QFile::exists(databasePath));
    EXPECT_TRUE(QFile::exists(second + QStringLiteral("-wal")));
    QFile earlier(first);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier copy"));
}

TEST_F(DamagedLibrary, ADamagedLibraryStillInTheFormerFolderIsKeptAsideInTheNewOne)
{
    // An earlier version's library, damaged, waits in Documents to be moved.
    const QString former = dir.filePath(QStringLiteral("OldDocuments"));
    QDir().mkpath(former);
    const QString formerPath = former + QLatin1Char('/') + QLatin1String(schema::databaseFileName);
    ASSERT_TRUE(QFile::rename(databasePath, formerPath));
    service = makeService(former);

    std::unique_ptr<StartupGate> gate = makeGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->phase() == StartupGate::Phase::failed; }, 5000));
    const QString aside = databasePath + QStringLiteral(".damaged-20261217-063005");
    EXPECT_TRUE(gate->recoveryText()->text().contains(QDir::toNativeSeparators(aside)));
    gate->recoveryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->phase() == StartupGate::Phase::ready; }, 5000));
    EXPECT_FALSE(QFile::exists(formerPath));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damagedBytes);
    EXPECT_EQ(scriptsCollection(*service->database()).count(), 0);
}

namespace {
// The names of the files this process has open.
QStringList openFiles()
{
    QStringList files;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        files << fd.symLinkTarget();
    return files;
}
} // namespace

using DamageFoundAfterOpening = LibraryStartFixture;

TEST_F(DamageFoundAfterOpening, TheHomeOffersToKeepTheFileAsideAndStartANewLibrary)
{
    const QString &path = databasePath;
    {
        // A library whose list spans many pages, written out whole (closed).
        QDir().mkpath(documents);
        auto db = AppDatabase::open(documents, AppDatabase::Options());
        db->writeTxn([&] {
            for (int n = 0; n < 400; ++n) {
                OraScript script;
                script.uuid = QStringLiteral("uuid-%1").arg(n);
                script.title = QStringLiteral("Script %1").arg(n);
                script.content = QString(2000, QLatin1Char('a' + n % 26));
                script.createdAt = script.updatedAt = recoveryTime.addSecs(n);
                scriptsCollection(*db).put(script);
            }
        });
    }
    // Pages in the middle of the file overwritten: those of the list, which opening never reads.
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
        pageSize = connection.queryText("PRAGMA page_size").toLongLong();
        SqliteStatement statement(connection, "SELECT pageno FROM dbstat WHERE name = 'OraScript_list'");
        while (statement.step())
            pages << statement.int64(0);
    }
    ASSERT_GT(pages.size(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (qint64 page : pages) {
        file.seek((page - 1) * pageSize);
        file.write(QByteArray(pageSize, char(0x5A)));
    }
    const qint64 damagedSize = file.size();
    file.close();

    prefs->setBool(QLatin1String(defaultScriptsFlagKey), true);
    ASSERT_NO_THROW(service->openDatabase(prefs)); // the start-up check finds nothing wrong
    ProviderContainer container{{
        sharedPreferencesProvider.overrideWithValue(prefs),
        databaseServiceProvider.overrideWithValue(service.get()),
        analyticsServiceProvider.overrideWithValue(std::make_shared<AnalyticsService>(nullptr)),
        currentUserProvider.overrideWithValue(std::optional<AuthUser>()),
    }};
    QWidget window;
    setAppLocalizations(&window, EnglishLocalizations::instance());
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    navigator->push(new DesktopHomeScreen(container), QStringLiteral("/"));
    window.resize(1100, 760);
    window.show();

    // The list cannot be read: Retry alone would fail for ever; the way out is offered.
    const auto visible = [&](const QString &key) {
        auto *widget = window.findChild<QWidget *>(key);
        return widget && widget->isVisible();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(QStringLiteral("desktop-script-load-recovery")); }, 10000));
    // The search index runs, as the app starts it once the home shows.
    startScriptSearchIndex(container);
    auto *text = window.findChild<QLabel *>(QStringLiteral("desktop-script-load-recovery-text"));
    EXPECT_TRUE(text->text().contains(QDir::toNativeSeparators(documents))) << text->text().toStdString();
    saveScreenshot(&window, QStringLiteral("library-damaged-after-opening.png"));
    window.findChild<QPushButton *>(QStringLiteral("desktop-script-load-recovery"))->click();

    // A new, empty library: New Script is there again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(QStringLiteral("desktop-script-empty-create")); }, 10000));
    const QStringList kept = QDir(documents).entryList(
        {QLatin1String(schema::databaseFileName) + QStringLiteral(".damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(documents + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The damaged file itself, its damage as found (what the app committed since opening it may
    // have been written into it when it closed).
    EXPECT_GE(keptFile.size(), damagedSize);
    for (qint64 page : pages) {
        keptFile.seek((page - 1) * pageSize);
        EXPECT_EQ(keptFile.read(pageSize), QByteArray(pageSize, char(0x5A))) << "page " << page;
    }
    keptFile.close();
    // No connection of the app is left on the damaged file.
    for (const QString &open : openFiles())
        EXPECT_FALSE(open.contains(QStringLiteral(".damaged-"))) << open.toStdString();
    container.read(scriptActionsProvider)
        ->createScriptRecord(QStringLiteral("Fresh words"), QString(), QStringLiteral("Fresh"));
    EXPECT_EQ(scriptsCollection(*service->database()).count(), 1);
    EXPECT_EQ(service->database()->connection().queryText("PRAGMA integrity_check"), QStringLiteral("ok"));
    // The search reads the new library.
    std::optional<QSet<qint64>> found;
    container.read(scriptSearchIndexProvider)->search(QStringLiteral("fresh"), [&](const QSet<qint64> &ids) {
        found = ids;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 10000));
    EXPECT_EQ(found->size(), 1);
    delete window.layout();
}
