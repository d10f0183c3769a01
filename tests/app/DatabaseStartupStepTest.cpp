// The database step of the start-up gate.
#include "support/FakeTimerScheduler.h"
#include "support/library/DatabaseTestSupport.h"

#include "app/DatabaseStartupStep.h"
#include "core/PreferencesStore.h"
#include "core/Timers.h"
#include "library/DatabaseService.h"

#include <QFile>

TEST(DatabaseStartupStep, RunsRightAfterKeepAwakeInTheAppsSteps)
{
    int databaseSteps = 0;
    const QList<StartupStep> steps = defaultStartupSteps(appDatabaseStartupStep());
    for (const StartupStep &step : steps)
        databaseSteps += step.name == QLatin1String("openDatabase");
    EXPECT_EQ(databaseSteps, 1);
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.at(1).name, QStringLiteral("openDatabase"));
    EXPECT_FALSE(steps.at(1).optional);
}

TEST(DatabaseStartupStep, FailureReachesTheRunAndRetrySucceedsOnceTheCauseIsGone)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    FakeTimerScheduler timers;
    DatabaseService::Options options;
    options.documentsDirectory = documents;
    options.timers = &timers;
    DatabaseService service(options);
    auto prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    const QList<StartupStep> steps{databaseStartupStep(service, [prefs] { return prefs; })};

    std::optional<std::exception_ptr> outcome;
    runStartupSteps(steps, [&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(outcome && *outcome);
    try {
        std::rethrow_exception(*outcome);
    } catch (const std::exception &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("Unable to get application documents directory")));
    }

    ASSERT_TRUE(QFile::remove(documents));
    outcome.reset();
    runStartupSteps(steps, [&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(service.isOpen());
}
