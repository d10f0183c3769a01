/*
 * Keeps the preferences as one JSON object in memory and writes the whole object to its file after
 * a change. The setters and removers write before they return, except setStringDeferred, which
 * leaves the write to a background thread started on first use. m_changes counts changes and
 * m_written holds the count covered by the last write attempt, so a difference means that
 * something waits. m_mutex guards the values and counters, m_fileMutex the writing; writeNow takes
 * m_fileMutex first, then m_mutex, so it must be called with neither held.
 */
#include "core/PreferencesStore.h"

#include "core/BoundedRead.h"
#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "core/OwnerOnlyFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint64 monotonicMillis()
{
    return monotonicMicros() / 1000;
}

} // namespace

// A negative delay counts as 0. A missing file is no error: the store starts empty.
PreferencesStore::PreferencesStore(const QString &path, int writeDelayMs)
    : m_path(path), m_writeDelayMs(std::max(0, writeDelayMs))
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Defaults for now; the file may hold the user's settings, so it is never written over.
        m_loadError = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        // From here on writeNow refuses to write, so changes live in memory only and each setter
        // returns false.
        m_fileKept = true;
        logWarning(m_loadError, QStringLiteral("Preferences"));
        return;
    }
    restrictToOwner(path);
    // Bounded: the read stops at the limit, so a huge file costs neither time nor memory.
    const std::optional<QByteArray> bytes = readAtMost(file, maxFileBytes);
    file.close();
    QString problem;
    if (!bytes) {
        problem = QStringLiteral("larger than %1 bytes").arg(maxFileBytes);
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
        if (parseError.error == QJsonParseError::NoError && document.isObject()) {
            m_values = document.object();
            return;
        }
        problem = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                               : parseError.errorString();
    }
    // Each damaged file keeps its own time-stamped copy; a later corruption never replaces an earlier one.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // The first free name wins: the plain stamp, then the stamp with -2, -3 and so on.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // Once the file has moved, the path is free and the next write creates a new file there.
    if (QFile::rename(path, aside)) {
        m_setAsidePath = aside;
        m_loadError = QStringLiteral("Unreadable preferences moved to %1: %2").arg(aside, problem);
    } else {
        m_fileKept = true;
        m_loadError = QStringLiteral("Unreadable preferences left in %1, not written over: %2").arg(path, problem);
    }
    logWarning(m_loadError, QStringLiteral("Preferences"));
}

PreferencesStore::~PreferencesStore()
{
    {
        // The flag is set under the lock, so the writer cannot miss the wake between checking it
        // and starting to wait. The lock is released before the join because the writer needs it
        // to leave its loop.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.notify_all();
    }
    if (m_writer.joinable())
        m_writer.join();
    // The writer stops without waiting out the delay, so deferred changes still in memory are
    // written here.
    flush();
}

QString PreferencesStore::defaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/oratelle/preferences.json");
}

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString &path)
{
    return std::make_shared<PreferencesStore>(path);
}

QString PreferencesStore::loadError() const
{
    QMutexLocker lock(&m_mutex);
    return m_loadError;
}

QString PreferencesStore::setAsidePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_setAsidePath;
}

QString PreferencesStore::error() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

bool PreferencesStore::containsKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList PreferencesStore::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

std::optional<QJsonValue> PreferencesStore::valueOf(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    // Only an absent key gives nullopt; a stored JSON null comes back as a null value.
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const auto value = valueOf(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const auto value = valueOf(key);
    if (!value || !value->isDouble())
        return std::nullopt;
    const QVariant variant = value->toVariant();
    // A number held as an integer is returned with all its 64 bits, without passing through a
    // double.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value->toDouble();
    // Beyond 2^53 a double can no longer tell neighbouring whole numbers apart. So 3.0 gives 3,
    // while 3.5 and 1e300 give nothing.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const auto value = valueOf(key);
    if (!value || !value->isDouble())
        return std::nullopt;
    return value->toDouble();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const auto value = valueOf(key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->toBool();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const auto value = valueOf(key);
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value->toArray()) {
        // One item that is not text rejects the whole list, so a caller never gets a shortened
        // one.
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

bool PreferencesStore::setString(const QString &key, const QString &value)
{
    return setValue(key, value);
}

bool PreferencesStore::setInt(const QString &key, qint64 value)
{
    return setValue(key, QJsonValue(value));
}

bool PreferencesStore::setDouble(const QString &key, double value)
{
    // JSON has no NaN or infinity; refuse rather than store a null that reads back as nothing.
    if (!std::isfinite(value)) {
        // The key keeps its earlier value.
        QMutexLocker lock(&m_mutex);
        m_error = QStringLiteral("Cannot store a non-finite number under %1").arg(key);
        return false;
    }
    return setValue(key, value);
}

bool PreferencesStore::setBool(const QString &key, bool value)
{
    return setValue(key, value);
}

bool PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    return setValue(key, QJsonArray::fromStringList(value));
}

bool PreferencesStore::remove(const QString &key)
{
    {
        // The block ends the lock before writeNow, which takes m_mutex itself. Removing an absent
        // key also counts as a change and writes the file.
        QMutexLocker lock(&m_mutex);
        m_values.remove(key);
        ++m_changes;
    }
    return writeNow();
}

bool PreferencesStore::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_values = QJsonObject();
        ++m_changes;
    }
    return writeNow();
}

bool PreferencesStore::setValue(const QString &key, const QJsonValue &value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        ++m_changes;
    }
    return writeNow();
}

void PreferencesStore::setStringDeferred(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
    // Only the first waiting change starts the delay, and this must be tested before the count
    // goes up. With a delay of 500 ms, changes at 0, 200 and 400 ms share one write at about 500
    // ms, so steady changes cannot postpone it forever.
    if (m_changes == m_written)
        m_waitingSince = monotonicMillis();
    ++m_changes;
    // The thread is started once, under the lock, and not while the store is being destroyed.
    if (!m_writer.joinable() && !m_stopping)
        m_writer = std::thread([this] { runWriter(); });
    m_wake.notify_all();
}

bool PreferencesStore::flush()
{
    {
        QMutexLocker lock(&m_mutex);
        // Nothing waits and the last write worked: the file is current. A failed write is tried again.
        if (m_changes == m_written && m_error.isEmpty())
            return true;
    }
    return writeNow();
}

void PreferencesStore::flushSoon()
{
    QMutexLocker lock(&m_mutex);
    // This only asks the writer thread to skip the rest of the delay; the caller does not wait for
    // the disk.
    m_writeSoon = true;
    m_wake.notify_all();
}

void PreferencesStore::runWriter()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopping) {
        if (m_changes == m_written) {
            // A flushSoon with nothing waiting is forgotten here, so it does not hurry a later
            // change.
            m_writeSoon = false;
            // The wait releases m_mutex. The loop checks everything again after it, so a wake
            // without cause does no harm.
            m_wake.wait(m_mutex);
            continue;
        }
        const qint64 due = m_waitingSince + m_writeDelayMs;
        const qint64 now = monotonicMillis();
        if (!m_writeSoon && now < due) {
            // Sleeps for the rest of the delay: a change at 1000 with a delay of 300 is due at
            // 1300, so at 1100 the wait is 200 ms. A wake before that leads to a new check.
            m_wake.wait_for(m_mutex, std::chrono::milliseconds(due - now));
            continue;
        }
        m_writeSoon = false;
        // writeNow locks m_mutex itself, so holding it here would block this thread for good.
        lock.unlock();
        if (!writeNow())
            logWarning(QStringLiteral("Preferences not written: ") + error(), QStringLiteral("Preferences"));
        lock.relock();
    }
}

bool PreferencesStore::writeNow()
{
    // Held for the whole write, so writes run one at a time. The values are copied after it is
    // taken, so a later write never puts older values in the file.
    QMutexLocker fileLock(&m_fileMutex);
    QJsonObject values;
    quint64 changes = 0;
    {
        // Locked just for the copy, so readers and setters do not wait for the disk.
        QMutexLocker lock(&m_mutex);
        values = m_values;
        changes = m_changes;
    }
    QString error;
    const QFileInfo info(m_path);
    if (m_fileKept) {
        error = QStringLiteral("Not written: %1 could not be read and is kept as it is").arg(m_path);
    } else if (!makeOwnerOnlyFolder(info.absolutePath())) {
        error = QStringLiteral("Cannot create folder %1").arg(info.absolutePath());
    } else {
        // QSaveFile writes to a temporary file and replaces the real one on commit, so a failure
        // leaves the old preferences whole.
        QSaveFile file(m_path);
        // The user's alone, whatever the umask (an existing file's mode is not carried over).
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        } else {
            file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
            // commit also fails when the write before it failed, so this one check covers both.
            if (!file.commit())
                error = QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString());
        }
    }
    QMutexLocker lock(&m_mutex);
    // A failed write is not tried again until the next change or flush.
    m_written = std::max(m_written, changes);
    // Changes made during the write still wait: with 5 copied and 7 counted now, two remain and
    // their delay starts afresh.
    if (m_changes != m_written)
        m_waitingSince = monotonicMillis();
    // A successful write clears the earlier error, which flush reads as nothing to repeat.
    m_error = error;
    return error.isEmpty();
}
