/*
 * Turns a recording into JSON and back, and prints it for logs. toJson holds the values,
 * toJsonText writes those same values in a fixed key order, and fromJson reads them leniently. The
 * id is not part of the JSON, so a recording read back counts as never stored.
 */
#include "library/RecentRecording.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

QJsonObject RecentRecording::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("path"), path);
    json.insert(QStringLiteral("createdAtMillis"), createdAtMillis);
    json.insert(QStringLiteral("durationSeconds"), durationSeconds);
    json.insert(QStringLiteral("quality"), quality);
    json.insert(QStringLiteral("savedToGallery"), savedToGallery);
    json.insert(QStringLiteral("galleryError"), galleryError ? QJsonValue(*galleryError) : QJsonValue());
    json.insert(QStringLiteral("galleryAssetId"), galleryAssetId ? QJsonValue(*galleryAssetId) : QJsonValue());
    json.insert(QStringLiteral("localCopyDeleted"), localCopyDeleted);
    return json;
}

QByteArray RecentRecording::toJsonText() const
{
    // A key added to toJson must be added here too, or it never reaches the text.
    static const char *const keys[] = {"path",           "createdAtMillis", "durationSeconds", "quality",
                                       "savedToGallery", "galleryError",    "galleryAssetId",  "localCopyDeleted"};
    const QJsonObject json = toJson();
    QByteArray text = "{";
    for (const char *key : keys) {
        if (text.size() > 1)
            text += ',';
        // A one-element array is the simplest way to get Qt's JSON encoding of a single value.
        const QByteArray value =
            QJsonDocument(QJsonArray{json.value(QLatin1String(key))}).toJson(QJsonDocument::Compact);
        // mid strips the array's brackets: the quality hd is encoded as ["hd"], 6 bytes, and
        // mid(1, 4) leaves "hd" with its quotes. The keys are written unescaped, so they must stay
        // plain names.
        text += '"' + QByteArray(key) + "\":" + value.mid(1, value.size() - 2);
    }
    return text + '}';
}

RecentRecording RecentRecording::fromJson(const QJsonObject &json)
{
    RecentRecording recording;
    recording.path = json.value(QStringLiteral("path")).toString();
    // A missing key or a value of another type gives 0 here, and likewise an empty text or false
    // for the other plain fields; no error is raised.
    recording.createdAtMillis = json.value(QStringLiteral("createdAtMillis")).toInteger();
    recording.durationSeconds = json.value(QStringLiteral("durationSeconds")).toInteger();
    recording.quality = json.value(QStringLiteral("quality")).toString();
    recording.savedToGallery = json.value(QStringLiteral("savedToGallery")).toBool();
    const QJsonValue error = json.value(QStringLiteral("galleryError"));
    // Null and missing both leave the optional absent, while an empty string stays a present
    // value.
    if (error.isString())
        recording.galleryError = error.toString();
    const QJsonValue asset = json.value(QStringLiteral("galleryAssetId"));
    if (asset.isString())
        recording.galleryAssetId = asset.toString();
    recording.localCopyDeleted = json.value(QStringLiteral("localCopyDeleted")).toBool();
    return recording;
}

QDebug operator<<(QDebug debug, const RecentRecording &recording)
{
    // Restores the caller's stream settings on return; nospace would otherwise stay in force.
    QDebugStateSaver saver(debug);
    debug.nospace() << "RecentRecording(id: " << recording.id << ", path: " << recording.path
                    << ", createdAtMillis: " << recording.createdAtMillis << ", quality: " << recording.quality << ')';
    return debug;
}
