#pragma once
// The start-up services: an ordered list of asynchronous steps that the start-up
// gate runs once, and again on Retry. The first failing required step ends the run.
//
// Order: keep-awake off, open the database, check the backend URL, build the
// backend's HTTP client, initialise the backend client, start the deep-link
// listener.
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

using StartupStepDone = std::function<void(std::exception_ptr error)>;

struct StartupStep {
    QString name;
    // Calls done exactly once (null error on success). Throwing counts as failing.
    std::function<void(StartupStepDone done)> run;
    // A failure of an optional step is ignored and the run goes on.
    bool optional = false;
};

// A way out of a start-up failure that Retry alone cannot mend (a damaged database file).
struct StartupRecovery {
    // Says what is wrong and what the action will do (where files go).
    QString explanation;
    QString actionText;
    // Throws when it cannot be done; the gate then shows that error and runs the services again
    // only after it succeeded.
    std::function<void()> perform;
};
// Looks at a run's failure and offers a recovery for it, or nothing.
using StartupRecoveryOffer = std::function<std::optional<StartupRecovery>(std::exception_ptr error)>;

// The app's steps in order, with the given database step (appDatabaseStartupStep in the app).
QList<StartupStep> defaultStartupSteps(StartupStep openDatabase);
// Runs the steps one after another; done gets the first required failure or null.
void runStartupSteps(QList<StartupStep> steps, StartupStepDone done);

// The built-in steps, also usable on their own.
StartupStep keepAwakeOffStep();
StartupStep validateBackendUrlStep();
StartupStep initBackendClientStep();
StartupStep initLinkServiceStep();

// Releases any keep-awake hold the app has taken (the screen saver inhibition of the prompter).
extern std::function<void()> releaseKeepAwake;
