#pragma once
// The system share sheet as the library uses it: hand over one file or one text. The futures
// complete when the sheet closes (shared or dismissed alike) and fail when sharing failed.
#include "core/Providers.h"

#include <QFuture>
#include <QRect>
#include <QString>
#include <memory>

class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    // origin: the rectangle, in the active window's coordinates, the sheet points at.
    virtual QFuture<void> shareFile(const QString &path, const QRect &origin, const QString &subject) = 0;
    // fileName: the name a saved copy of the text gets ("<title>.md").
    virtual QFuture<void> shareText(const QString &text, const QRect &origin, const QString &subject,
                                    const QString &fileName) = 0;
};

// The desktop's share sheet, installed by the application (library/ui/ShareSheetDialog.h); tests
// put their own in its place. Without one, reading it throws a StateError.
extern const Provider<std::shared_ptr<ShareSheet>> shareSheetProvider;

QFuture<void> shareExportFile(ProviderContainer &container, const QString &path, const QRect &origin,
                              const QString &subject);
QFuture<void> shareExportText(ProviderContainer &container, const QString &text, const QRect &origin,
                              const QString &subject, const QString &fileName);
