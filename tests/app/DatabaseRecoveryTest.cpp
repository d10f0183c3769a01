// A damaged database file: the start-up failure view offers to keep it aside and start anew.
#include "app/DatabaseStartupStep.h"
#include "app/ui/StartupGate.h"
#include "core/PreferencesStore.h"
#include "core/Timers.h"
#include "library/AppDatabase.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseSchema.h"
#include "library/DatabaseService.h"
#include "library/ScriptCollection.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace {

const QDateTime recoveryTime(QDate(2026, 12, 17), QTime(6, 30, 5), Qt::UTC);

struct DamagedLibrary : ::testing::Test {
    QTemporaryDir dir;
    QString documents = dir.filePath(QStringLiteral("Documents"));
    QString databasePath = documents + QLatin1Char('/') + QLatin1String(schema::databaseFileName);
    QByteArray damagedBytes;
    FakeTimerScheduler timers;
    std::unique_ptr<DatabaseService> service;
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));

    void SetUp() override
    {
        QDir().mkpath(documents);
        damagedBytes.resize(64 * 1024);
        QRandomGenerator generator(7);
        for (char &byte : damagedBytes)
            byte = char(generator.generate());
        writeFile(databasePath, damagedBytes);
        DatabaseService::Options options;
        options.documentsDirectory = documents;
        options.timers = &timers;
        service = std::make_unique<DatabaseService>(options);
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
    gate->resize(640, 480);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->phase() == StartupGate::Phase::failed; }, 5000));
    EXPECT_TRUE(gate->errorText().contains(QStringLiteral("not a database")));
    const QString aside = databasePath + QStringLiteral(".damaged-20261217-063005");
    ASSERT_FALSE(gate->recoveryButton()->isHidden());
    EXPECT_TRUE(gate->retryButton()->isHidden()); // a retry would fail the same way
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
