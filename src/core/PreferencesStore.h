#pragma once
// The app's preferences store: small typed key/value pairs (text, integer, real, flag, text list)
// kept as one JSON object in a file, loaded once and rewritten atomically on every change.
//
// File: <XDG config>/oratelle/preferences.json, e.g. ~/.config/oratelle/preferences.json.
// Keys are stored as given, without prefix: {"app_settings": "{...}", "default_scripts_v3": true}.
// The host reads "app_settings" from the same file (defaultPath()).
//
//   auto prefs = PreferencesStore::open();            // main() does this once
//   prefs->setBool("default_scripts_v3", true);      // false + error() when the write failed
//   bool seeded = prefs->getBool("default_scripts_v3").value_or(false);
//
// Reads of a key holding another type give std::nullopt. Integers and reals share JSON's number
// type: getInt accepts an integral number, getDouble any number. Thread-safe.
//
// Values that change often (a setting dragged on a slider) go through setStringDeferred: the
// value changes in memory at once and the store's own thread writes the file at most
// writeDelayMs after the first change not yet written, all changes made meanwhile in one write.
// flush() writes what waits and returns when it is on disk (at quit); flushSoon() starts that
// write at once without waiting for it (the app goes to the background); the destructor
// flushes too. Any other setter writes the whole file, waiting changes included, at once.
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <optional>
#include <thread>

class PreferencesStore
{
public:
    // Loads the file at path. A missing file is an empty store. A file that is not a JSON
    // object, or is larger than maxFileBytes, is moved aside to "<path>.corrupt-<UTC time stamp>"
    // (never replacing an earlier copy) and the store starts empty; loadError() then says what
    // happened. A file that can be neither read nor moved aside is never written over: the
    // store keeps its values in memory only. The file is written 0600 in a 0700 folder.
    static constexpr int defaultWriteDelayMs = 300;
    // Far above what the app stores (a few kilobytes); nothing larger is read.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    explicit PreferencesStore(const QString &path, int writeDelayMs = defaultWriteDelayMs);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    static QString defaultPath();
    static std::shared_ptr<PreferencesStore> open(const QString &path = defaultPath());

    QString path() const { return m_path; }
    QString loadError() const;
    // Where an unreadable file was moved at load, empty when none was.
    QString setAsidePath() const;
    // Text of the last failed write, empty after a successful one.
    QString error() const;

    bool containsKey(const QString &key) const;
    QStringList keys() const;

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each setter changes the value in memory, then writes the whole file; returns whether the
    // write succeeded (the in-memory value stays changed either way, as in a cache).
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setBool(const QString &key, bool value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Changes the value in memory now; the file follows within writeDelayMs, off the calling thread.
    void setStringDeferred(const QString &key, const QString &value);
    // Writes the changes still waiting and returns whether that worked (true when none wait).
    bool flush();
    // Has the store's thread write the changes still waiting now, without waiting for it.
    void flushSoon();
    int writeDelayMs() const { return m_writeDelayMs; }

private:
    bool setValue(const QString &key, const QJsonValue &value);
    // Writes the values as they are now; file writes happen one at a time, newest last.
    bool writeNow();
    void runWriter();
    std::optional<QJsonValue> valueOf(const QString &key) const;

    QString m_path;
    const int m_writeDelayMs;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    QString m_loadError;
    QString m_setAsidePath;
    // The file could not be read nor set aside: writes leave it alone.
    bool m_fileKept = false;
    QString m_error;
    // Changes made and changes written, counted; the file is current when they are equal.
    quint64 m_changes = 0;
    quint64 m_written = 0;
    // When the first change not yet written was made (monotonic ms).
    qint64 m_waitingSince = 0;
    bool m_writeSoon = false;
    bool m_stopping = false;
    // Not a QWaitCondition: its wait releases the mutex inside Qt, where ThreadSanitizer cannot
    // see it; this one releases it here.
    std::condition_variable_any m_wake;
    std::thread m_writer;
    // Held for each file write: snapshots reach the file in the order they were taken.
    QMutex m_fileMutex;
};
