// The services import queue's manifests, as the host reads them from its folder and as the
// library reads the host's listing: any JSON gives manifests or none, never a crash; what the
// host writes of a manifest it read reads back as the same.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "host/ServiceImportQueue.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/ServiceImportClient.h"
#include "library/documents/ShareImportManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (const std::optional<ServiceImportManifest> manifest = ServiceImportManifest::fromJson(document.object())) {
            const std::optional<ServiceImportManifest> again = ServiceImportManifest::fromJson(manifest->toJson());
            fuzzCheck(again && again->toJson() == manifest->toJson());
        }
    }
    try {
        for (const ShareImportManifest &manifest : parsePendingImports(QString::fromUtf8(bytes))) {
            for (const ShareImportItem &item : manifest.items)
                fuzzCheck(!item.path.isEmpty() && item.path == item.path.trimmed());
        }
    } catch (const DocumentFormatError &) {
    }
    try {
        parseShareImportManifest(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    } catch (const DocumentFormatError &) {
    }
    return 0;
}
