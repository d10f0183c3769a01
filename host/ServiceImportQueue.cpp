/*
 * Keeps pending imports on disk as pairs of files, where the manifest is what makes an import
 * count as pending. enqueue takes the lock, counts through readManifests, writes the text and then
 * the manifest, and notifies the library, which lists and clears through the handler at the end.
 * The folder is the state that processes share; listing and clearing work without the lock, so the
 * order in which files appear and vanish keeps them consistent. Reading also tidies up, so it can
 * change the folder.
 */
#include "host/ServiceImportQueue.h"

#include "core/OwnerOnlyFiles.h"
#include "host/HostLog.h"
#include "library/documents/DocumentImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Held while one import is counted and written; a process that dies lets go of it with its
// descriptors. Hidden, so listing never sees the file.
class QueueLock
{
public:
    // The open descriptor carries the lock. O_CLOEXEC keeps a program started meanwhile from
    // inheriting it and holding the lock on.
    explicit QueueLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral(".queue.lock"))).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            throw std::runtime_error(std::strerror(errno));
        // Waits in the kernel's queue of waiters, not in polling rounds.
        while (::flock(m_fd, LOCK_EX) != 0) {
            // A signal can interrupt the wait; that is no failure, so the loop asks again.
            if (errno != EINTR) {
                // close may overwrite errno, so it is saved first. The destructor does not run
                // when a constructor throws, so the descriptor has to be closed here.
                const int error = errno;
                ::close(m_fd);
                throw std::runtime_error(std::strerror(error));
            }
        }
    }
    // Closing releases the lock. The lock file itself stays, so that later processes lock the same
    // file.
    ~QueueLock() { ::close(m_fd); }
    QueueLock(const QueueLock &) = delete;
    QueueLock &operator=(const QueueLock &) = delete;

private:
    int m_fd;
};

// A missing key and a JSON null both give none. A value of another type clears ok, which is never
// set to true here, so one flag can gather the result of several calls.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool *ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        *ok = false;
    return value.toString();
}

// QSaveFile writes to a temporary file and renames it on commit, so a reader finds either no file
// or a whole one. Permissions are narrowed before the first byte is written, and a failure at any
// step leaves nothing under the final name.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The user's text is theirs alone, whatever the umask.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// Qt::ISODate carries no milliseconds: 10:20:30.750 is written as 10:20:30.
QString isoText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

} // namespace

QJsonObject ServiceImportManifest::toJson() const
{
    QJsonArray itemArray;
    for (const ServiceImportItem &item : items) {
        QJsonObject object{{QStringLiteral("kind"), item.kind}, {QStringLiteral("path"), item.path}};
        // Absent optional fields are left out, and fromJson reads a missing key back as none, so a
        // manifest survives the round trip unchanged.
        if (item.fileName)
            object.insert(QStringLiteral("fileName"), *item.fileName);
        if (item.mimeType)
            object.insert(QStringLiteral("mimeType"), *item.mimeType);
        itemArray.append(object);
    }
    return {{QStringLiteral("id"), id},
            {QStringLiteral("createdAt"), isoText(createdAt)},
            {QStringLiteral("items"), itemArray}};
}

// One bad item rejects the whole manifest; an empty item list is accepted.
std::optional<ServiceImportManifest> ServiceImportManifest::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (!id.isString() || !createdAt.isString() || !items.isArray())
        return std::nullopt;
    ServiceImportManifest manifest;
    manifest.id = id.toString();
    manifest.createdAt = QDateTime::fromString(createdAt.toString(), Qt::ISODate);
    if (!manifest.createdAt.isValid())
        return std::nullopt;
    manifest.createdAt = manifest.createdAt.toUTC();
    for (const QJsonValue &element : items.toArray()) {
        // An element that is no object turns into an empty one here, and the check below refuses
        // it.
        const QJsonObject itemObject = element.toObject();
        const QJsonValue kind = itemObject.value(QStringLiteral("kind"));
        const QJsonValue path = itemObject.value(QStringLiteral("path"));
        if (!element.isObject() || !kind.isString() || !path.isString())
            return std::nullopt;
        bool ok = true;
        ServiceImportItem item{kind.toString(), path.toString(),
                               optionalString(itemObject, QStringLiteral("fileName"), &ok),
                               optionalString(itemObject, QStringLiteral("mimeType"), &ok)};
        if (!ok)
            return std::nullopt;
        manifest.items.append(item);
    }
    return manifest;
}

ServiceImportError::ServiceImportError(Kind kind, int count)
    : std::runtime_error("service import refused"), m_kind(kind), m_count(count)
{
}

// Only the queueFull message uses the count.
QString ServiceImportError::servicesMessage() const
{
    switch (m_kind) {
    case Kind::queueFull:
        return QStringLiteral("Oratelle already holds %1 unimported selections. Open Oratelle, finish those imports, "
                              "then try again.")
            .arg(m_count);
    case Kind::emptyText:
        return QStringLiteral("Oratelle could not read any text from the selection.");
    case Kind::noStorageDirectory:
        return QStringLiteral("Oratelle could not access its pending-import storage.");
    case Kind::tooLarge:
        // Whole megabytes; integer division drops any remainder.
        return QStringLiteral("The selection is larger than Oratelle can import (%1 MB).")
            .arg(maxImportFileBytes / (1024 * 1024));
    }
    return {};
}

ServiceImportQueue::ServiceImportQueue(std::function<QString()> appDataFolder, std::function<QDateTime()> now)
    : m_appDataFolder(std::move(appDataFolder)), m_now(std::move(now))
{
}

ServiceImportQueue &ServiceImportQueue::shared()
{
    static ServiceImportQueue queue;
    return queue;
}

QString ServiceImportQueue::defaultAppDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Runs anew for each operation, so a folder deleted while the program runs is made again. The base
// comes first because the import folder lies inside it.
QString ServiceImportQueue::queueDirectory() const
{
    const QString base = m_appDataFolder();
    if (base.isEmpty())
        throw ServiceImportError(ServiceImportError::Kind::noStorageDirectory);
    const QString folder = QDir(base).filePath(folderName);
    if (!makeOwnerOnlyFolder(base) || !makeOwnerOnlyFolder(folder))
        throw std::runtime_error(QStringLiteral("The folder %1 could not be created").arg(folder).toStdString());
    return folder;
}

QString ServiceImportQueue::enqueue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw ServiceImportError(ServiceImportError::Kind::emptyText);
    // The library reads the staged file with the same limit as any document.
    const QByteArray bytes = trimmed.toUtf8();
    // The limit counts UTF-8 bytes, not characters: "é" takes two. It is checked before the folder
    // is touched.
    if (bytes.size() > maxImportFileBytes)
        throw ServiceImportError(ServiceImportError::Kind::tooLarge);
    const QDir folder(queueDirectory());
    const QueueLock lock(folder.path());
    // Counted under the lock, after readManifests has dropped broken entries, so those take up no
    // place. With 49 pending the new import becomes the 50th; with 50 it is refused.
    if (readManifests().size() >= maximumPendingImports)
        throw ServiceImportError(ServiceImportError::Kind::queueFull, maximumPendingImports);

    // Hex digits and hyphens, 36 characters, which isValidImportId accepts when the library later
    // clears the import.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString textPath = folder.filePath(id + QStringLiteral(".txt"));
    // The text must be there before its manifest: readManifests may run without the lock in
    // another process, and it deletes a manifest whose text it cannot find.
    writeAtomically(textPath, bytes);

    QDateTime createdAt = m_now().toUTC();
    // Milliseconds are dropped so that this value equals the one read back from the manifest.
    createdAt.setTime(QTime(createdAt.time().hour(), createdAt.time().minute(), createdAt.time().second()));
    const ServiceImportManifest manifest{
        id,
        createdAt,
        {{QStringLiteral("text"), textPath, QStringLiteral("selected-text.txt"), QStringLiteral("text/plain")}}};
    // Should this fail, the text file stays without a manifest and is never listed.
    writeAtomically(folder.filePath(id + QStringLiteral(".json")), QJsonDocument(manifest.toJson()).toJson());
    notifyLibrary();
    return id;
}

// Without a usable folder the list is simply empty. enqueue calls queueDirectory itself
// beforehand, so there the failure still reaches the caller.
QList<ServiceImportManifest> ServiceImportQueue::readManifests() const
{
    QString folderPath;
    try {
        folderPath = queueDirectory();
    } catch (...) {
        return {};
    }
    const QDir folder(folderPath);
    QList<ServiceImportManifest> pending;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        // The text files lie in the same folder and are skipped here.
        if (QFileInfo(name).suffix() != QLatin1String("json"))
            continue;
        const QString path = folder.filePath(name);
        QFile file(path);
        std::optional<ServiceImportManifest> manifest;
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            if (document.isObject())
                manifest = ServiceImportManifest::fromJson(document.object());
        }
        file.close();
        // Stays false for a file that could not be opened or parsed. all_of is true for an empty
        // list, so a manifest without items counts as complete.
        const bool complete =
            manifest && std::all_of(manifest->items.cbegin(), manifest->items.cend(),
                                    [](const ServiceImportItem &item) { return QFile::exists(item.path); });
        if (!complete) {
            QFile::remove(path);
            continue;
        }
        pending.append(*manifest);
    }
    // Times have whole seconds, so ties are likely; the stable sort leaves tied manifests in name
    // order.
    std::stable_sort(
        pending.begin(), pending.end(),
        [](const ServiceImportManifest &a, const ServiceImportManifest &b) { return a.createdAt < b.createdAt; });
    return pending;
}

QString ServiceImportQueue::pendingImportsJSON() const
{
    QJsonArray array;
    for (const ServiceImportManifest &manifest : readManifests())
        array.append(manifest.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The id becomes part of a file name. Slashes and dots are refused, so the name cannot lead out of
// the queue's folder.
bool ServiceImportQueue::isValidImportId(const QString &id)
{
    // Code points are counted, so a character outside the basic plane counts once, not as two
    // surrogates.
    const QList<uint> codePoints = id.toUcs4();
    if (codePoints.isEmpty() || codePoints.size() > 64)
        return false;
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        if (c == '-' || c == '_')
            return true;
        switch (QChar::category(char32_t(c))) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        // Marks are allowed, so a letter followed by a separate combining accent passes too.
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
        }
    });
}

void ServiceImportQueue::clearPendingImport(const QString &id) const
{
    if (!isValidImportId(id))
        return;
    QString folderPath;
    try {
        folderPath = queueDirectory();
    } catch (...) {
        return;
    }
    const QDir folder(folderPath);
    // The manifest goes first: if the process ends between the two removals, what remains is a
    // text file that is not listed. Removing a file that is already gone does nothing.
    QFile::remove(folder.filePath(id + QStringLiteral(".json")));
    QFile::remove(folder.filePath(id + QStringLiteral(".txt")));
}

void ServiceImportQueue::notifyLibrary() const
{
    // Without a channel the import just waits on disk until the library asks for the list.
    if (!m_channel)
        return;
    // The copy spares the delayed call any reference to this queue. With the application object as
    // context, the call is dropped if that object is destroyed first.
    const MethodChannel channel = *m_channel;
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [channel] { channel.invokeMethod(QStringLiteral("serviceImportAvailable")); });
}

// The handler keeps a reference to the queue, so the queue must outlive it.
void installServiceImportHandler(const MethodChannel &channel, ServiceImportQueue &queue)
{
    channel.setMethodCallHandler([&queue](const MethodCall &call, MethodResultCallback respond) {
        if (call.method == QLatin1String("getPendingImports"))
            return respond(MethodResult::success(queue.pendingImportsJSON()));
        if (call.method == QLatin1String("clearPendingImport")) {
            // Arguments that are no map, or an id that is no string, clear nothing, yet the call
            // is still answered with success.
            const QVariant id = call.arguments.toMap().value(QStringLiteral("id"));
            if (id.typeId() == QMetaType::QString)
                queue.clearPendingImport(id.toString());
            return respond(MethodResult::success());
        }
        respond(MethodResult::notImplemented());
    });
}
