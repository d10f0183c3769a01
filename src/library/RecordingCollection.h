#pragma once
// The RecentRecording collection of an open database. Writes must run inside
// AppDatabase::writeTxn.
#include "library/RecentRecording.h"

#include <QList>

class AppDatabase;

class RecordingCollection
{
public:
    explicit RecordingCollection(AppDatabase &database) : m_database(database) {}

    // A recording whose path is already stored replaces the stored one.
    qint64 put(const RecentRecording &recording);
    bool deleteId(qint64 id);
    int clear();

    std::optional<RecentRecording> get(qint64 id) const;
    std::optional<RecentRecording> findByPath(const QString &path) const;
    // Newest createdAtMillis first.
    QList<RecentRecording> getAllNewestFirst() const;

private:
    AppDatabase &m_database;
};

RecordingCollection recordingsCollection(AppDatabase &database);
