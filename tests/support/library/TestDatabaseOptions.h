#pragma once
// The app's data store in a test's temporary folder, on the test's own timers and clock.
#include "library/DatabaseService.h"

#include <QTemporaryDir>

inline DatabaseService::Options testDatabaseOptions(const QTemporaryDir &dir, TimerScheduler *timers,
                                                    const Clock *clock)
{
    DatabaseService::Options options;
    options.documentsDirectory = dir.filePath(QStringLiteral("Documents"));
    options.database.busyTimeoutMs = 0;
    options.timers = timers;
    options.clock = clock;
    return options;
}
