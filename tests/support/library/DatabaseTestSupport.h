/*
 * Opens a database in a folder the test chooses, builds scripts with given ids and times, and
 * records the change signals the database emits.
 */
#pragma once
// Shared helpers of the script-library tests.
#include "library/AppDatabase.h"
#include "library/OraScript.h"

#include "support/TestWait.h"
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <memory>

inline std::unique_ptr<AppDatabase> openTestDatabase(const QString &directory)
{
    AppDatabase::Options options;
    options.busyTimeoutMs = 0;
    return AppDatabase::open(directory, options);
}

inline OraScript makeScript(const QString &title, const QString &uuid, const QDateTime &updatedAt,
                            const QString &content = QStringLiteral("Some words"))
{
    OraScript script;
    script.uuid = uuid;
    script.title = title;
    script.content = content;
    script.createdAt = updatedAt;
    script.updatedAt = updatedAt;
    script.wordCount = content.size();
    return script;
}

// utcAt(5) is 09:05:00 UTC on 1 March 2026; a minute or second past 59 makes an invalid QTime
// instead of carrying over.
inline QDateTime utcAt(int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, minute, second), Qt::UTC);
}

// Records the collections named by each change notice.
struct ChangeRecorder {
    explicit ChangeRecorder(AppDatabase *database)
    {
        QObject::connect(database, &AppDatabase::collectionChanged, &context,
                         [this](const QString &collection) { collections.append(collection); });
    }
    qsizetype count() const { return collections.size(); }
    // The connection ends when this object is destroyed with the recorder, so a later signal
    // cannot call the lambda on a dead this.
    QObject context;
    QStringList collections;
};
