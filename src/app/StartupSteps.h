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

using StartupStepDone = std::function<void(std::exception_ptr error)>;

struct StartupStep {
    QString name;
    // Calls done exactly once (null error on success). Throwing counts as failing.
    std::function<void(StartupStepDone done)> run;
    // A failure of an optional step is ignored and the run goes on.
    bool optional = false;
};

// The app's steps in order, with the given database step (appDatabaseStartupStep in the app).
QList<StartupStep> defaultStartupSteps(StartupStep openDatabase);
// Runs the steps one after another; done gets the first required failure or null.
void runStartupSteps(QList<StartupStep> steps, StartupStepDone done);

// The built-in steps, also usable on their own.
StartupStep keepAwakeOffStep();
StartupStep validateBackendUrlStep();
StartupStep initBackendClientStep();
StartupStep initLinkServiceStep();

// Releases any keep-awake hold the app has taken. Nothing holds one yet; the
// teleprompter installs its service here.
extern std::function<void()> releaseKeepAwake;
