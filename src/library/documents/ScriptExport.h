#pragma once
// Export of one script: PDF as a file, Markdown and plain text as text, all through the share
// sheet; then the "export_script" event and "Export Successful" (or "Export Failed: …").
#include "library/CallingScreen.h"
#include "library/OraScript.h"
#include "library/documents/ExportFormat.h"

#include <QFuture>
#include <QRect>

// origin: the rectangle of the control that started the export, in window coordinates.
QFuture<void> exportScript(CallingScreen screen, OraScript script, ExportFormat format, QRect origin);
