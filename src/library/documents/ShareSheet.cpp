/*
 * Passes export requests on to whichever ShareSheet the container's provider holds.
 */
#include "library/documents/ShareSheet.h"

#include "core/StateError.h"

const Provider<std::shared_ptr<ShareSheet>> shareSheetProvider(
    [](ProviderRef &) -> std::shared_ptr<ShareSheet> {
        // The share functions below are no coroutines, so this error leaves the call itself and
        // does not arrive through the returned future.
        throw StateError(QStringLiteral("The share sheet is not available"));
    },
    "shareSheetProvider");

QFuture<void> shareExportFile(ProviderContainer &container, const QString &path, const QRect &origin,
                              const QString &subject)
{
    return container.read(shareSheetProvider)->shareFile(path, origin, subject);
}

QFuture<void> shareExportText(ProviderContainer &container, const QString &text, const QRect &origin,
                              const QString &subject, const QString &fileName)
{
    return container.read(shareSheetProvider)->shareText(text, origin, subject, fileName);
}
