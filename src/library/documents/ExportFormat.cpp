/*
 * Gives each export format its fixed text; a value outside the enum yields a null string.
 */
#include "library/documents/ExportFormat.h"

QString toString(ExportFormat format)
{
    switch (format) {
    case ExportFormat::txt:
        return QStringLiteral("ExportFormat.txt");
    case ExportFormat::markdown:
        return QStringLiteral("ExportFormat.markdown");
    case ExportFormat::pdf:
        return QStringLiteral("ExportFormat.pdf");
    }
    return QString();
}
