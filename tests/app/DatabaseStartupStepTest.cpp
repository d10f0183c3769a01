// The database step of the start-up gate.
#include "support/library/LibraryStartFixture.h"

#include "app/DatabaseStartupStep.h"

#include <QFile>

using DatabaseStartupStep = LibraryStartFixture;

TEST_F(DatabaseStartupStep, RunsRightAfterKeepAwakeInTheAppsSteps)
{
    int databaseSteps = 0;
    const QList<StartupStep> steps = defaultStartupSteps(appDatabaseStartupStep());
    // The comparison adds 1 or 0, so the sum counts the steps of that name and would reveal a
    // duplicate.
    for (const StartupStep &step : steps)
        databaseSteps += step.name == QLatin1String("openDatabase");
    EXPECT_EQ(databaseSteps, 1);
    // Must stop the test when it fails, since at(1) below needs a second step.
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.at(1).name, QStringLiteral("openDatabase"));
    EXPECT_FALSE(steps.at(1).optional);
}

TEST_F(DatabaseStartupStep, FailureReachesTheRunAndRetrySucceedsOnceTheCauseIsGone)
{
    // A plain file at the folder's path keeps the documents directory from being created.
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QList<StartupStep> steps{databaseStartupStep(*service, [this] { return prefs; })};

    // Three states: empty means no report yet, a null pointer success, a non-null one the failure.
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
    // Cleared so that the check below proves the second run reported, not the first.
    outcome.reset();
    // The same step objects run again, as a retry needs: a failed attempt must leave the service
    // able to open.
    runStartupSteps(steps, [&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(service->isOpen());
}
