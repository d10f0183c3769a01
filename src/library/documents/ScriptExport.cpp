/*
 * Exports a script as a PDF file or as text, passes it to the share step and reports the result on
 * the calling screen. It is a coroutine: the parameters are taken by value because they are used
 * again after it has been suspended. Errors from each step meet in one place, so a shown screen
 * gets exactly one message.
 */
#include "library/documents/ScriptExport.h"

#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "library/documents/ScriptExporter.h"
#include "library/documents/ShareSheet.h"

#include <QCoreApplication>

QFuture<void> exportScript(CallingScreen screen, OraScript script, ExportFormat format, QRect origin)
{
    const ProviderContainerHandle container = screen.container;
    std::exception_ptr failure;
    try {
        switch (format) {
        // Every awaited call gets named arguments (see ShareImportManifest.cpp).
        case ExportFormat::pdf: {
            QFuture<QString> writing = ScriptExporter().writePdfExportFile(script);
            const QString path = co_await writing;
            QFuture<void> sharing = shareExportFile(*container, path, origin, script.title);
            co_await sharing;
            break;
        }
        case ExportFormat::markdown:
        case ExportFormat::txt: {
            const bool markdown = format == ExportFormat::markdown;
            // Plain text is the content alone; the title then serves only for sharing and the file
            // name.
            const QString text = markdown ? markdownExportText(script) : script.content;
            const QString fileName =
                exportFileName(script.title, markdown ? QStringLiteral(".md") : QStringLiteral(".txt"));
            QFuture<void> sharing = shareExportText(*container, text, origin, script.title, fileName);
            co_await sharing;
            break;
        }
        }
        // Reached only when writing and sharing finished without throwing, so failed exports are
        // not counted.
        container->read(analyticsServiceProvider)
            ->captureEvent(QStringLiteral("export_script"), QVariantMap{{QStringLiteral("format"), toString(format)}});
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have gone while the export was waiting; then neither success nor failure is
    // shown.
    if (!screen.isShown())
        co_return;
    if (failure)
        screen.show({QCoreApplication::translate("ScriptExport", "Export Failed: %1").arg(errorText(failure))});
    else
        screen.show({QCoreApplication::translate("ScriptExport", "Export Successful")});
}
