#pragma once
// The local steps of leaving an account, shared by the sign-out and the account deletion.
#include "core/ProviderContainerHandle.h"

#include <QFuture>
#include <QString>
#include <QStringList>

// captureEvent(event) and then resetAnalytics; throws what they throw (no analytics service included).
void captureAccountExit(ProviderContainer &container, const QString &event);

// After the server deleted the account: "analytics", "scripts" (every local script removed)
// and "sync" (the pull cursor forgotten), each run even when one before failed. The result
// lists the failures as "<step>: <error>"; empty when all went well.
QFuture<QStringList> runAccountCleanupSteps(ProviderContainerHandle container);
