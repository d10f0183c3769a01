#pragma once
// Text handed to Oratelle by another program waits in a folder until the library imports it:
// for each import a text file and a JSON manifest, both named by the import's id. The library
// lists the manifests over "oratelle/macos_service_import" and clears each import it handled.
// The folder outlives the process, so text staged while Oratelle was closed or busy is
// imported later.
#include "core/MethodChannel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

struct ServiceImportItem {
    QString kind;
    QString path;
    std::optional<QString> fileName;
    std::optional<QString> mimeType;

    bool operator==(const ServiceImportItem &) const = default;
};

struct ServiceImportManifest {
    QString id;
    QDateTime createdAt; // UTC, whole seconds
    QList<ServiceImportItem> items;

    QJsonObject toJson() const;
    // None when a required key is missing or has the wrong type; unknown keys are ignored.
    static std::optional<ServiceImportManifest> fromJson(const QJsonObject &object);

    bool operator==(const ServiceImportManifest &) const = default;
};

// A refusal of the queue, with the text the person who sent the selection reads.
class ServiceImportError : public std::runtime_error
{
public:
    enum class Kind { queueFull, emptyText, noStorageDirectory, tooLarge };

    explicit ServiceImportError(Kind kind, int count = 0);
    Kind kind() const { return m_kind; }
    QString servicesMessage() const;

private:
    Kind m_kind;
    int m_count;
};

class ServiceImportQueue
{
public:
    static constexpr int maximumPendingImports = 50;
    static inline const QString folderName = QStringLiteral("ServiceImports");

    // appDataFolder: the user's application-data folder, empty when there is none.
    explicit ServiceImportQueue(
        std::function<QString()> appDataFolder = defaultAppDataFolder,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    // Made on first use, kept for the life of the process.
    static ServiceImportQueue &shared();
    static QString defaultAppDataFolder();

    // Stages one import and tells the library; returns the new id. Counting the pending imports
    // and writing the new one are one step under the queue's lock, so imports staged at the same
    // time by several processes never pass the cap. Throws ServiceImportError, or
    // std::runtime_error when a file cannot be written or the lock not taken.
    QString enqueue(const QString &text);
    // The pending manifests as a JSON array, oldest first.
    QString pendingImportsJSON() const;
    // Deletes one import's files; ids that are not plain names are ignored.
    void clearPendingImport(const QString &id) const;
    // Finds and creates the folder; throws ServiceImportError or std::runtime_error.
    QString queueDirectory() const;
    // The valid pending imports, oldest first. Manifests that cannot be read, or whose text is
    // gone, are deleted on the way.
    QList<ServiceImportManifest> readManifests() const;
    // Sends "serviceImportAvailable" from the event loop, once the current call has returned.
    void notifyLibrary() const;

    void setChannel(std::optional<MethodChannel> channel) { m_channel = std::move(channel); }

    static bool isValidImportId(const QString &id);

private:
    std::function<QString()> m_appDataFolder;
    std::function<QDateTime()> m_now;
    std::optional<MethodChannel> m_channel;
};

// The host's handler of "oratelle/macos_service_import" on the main engine: lists and clears
// through the queue; never answers an error.
void installServiceImportHandler(const MethodChannel &channel, ServiceImportQueue &queue);
