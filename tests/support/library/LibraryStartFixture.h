#pragma once
// What opening the library at start-up needs, in a test's temporary folder: a database service on
// fake timers whose library lives in <dir>/Documents, and a preferences store beside it.
#include "support/FakeTimerScheduler.h"

#include "core/PreferencesStore.h"
#include "library/DatabaseSchema.h"
#include "library/DatabaseService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

struct LibraryStartFixture : ::testing::Test {
    QTemporaryDir dir;
    QString documents = dir.filePath(QStringLiteral("Documents"));
    QString databasePath = documents + QLatin1Char('/') + QLatin1String(schema::databaseFileName);
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    std::unique_ptr<DatabaseService> service = makeService();

    // A service that moves a library found in `former` into the documents folder first.
    std::unique_ptr<DatabaseService> makeService(std::optional<QString> former = std::nullopt)
    {
        DatabaseService::Options options;
        options.documentsDirectory = documents;
        options.formerDirectory = std::move(former);
        options.timers = &timers;
        return std::make_unique<DatabaseService>(options);
    }
};
