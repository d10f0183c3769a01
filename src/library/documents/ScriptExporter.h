#pragma once
// Builds what leaves the app when a script is exported: the Markdown text and the A4 PDF file.
#include "library/OraScript.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <memory>

class QPaintDevice;
class QTextDocument;

// "2026-03-05 09:05": the date-time's own fields, without conversion.
QString formatExportDate(const QDateTime &dateTime);

QString markdownExportText(const OraScript &script);

// The page content: title, description, content, a rule and the three info lines, laid out for
// the paint device it will be drawn on.
std::unique_ptr<QTextDocument> pdfExportPage(const OraScript &script, QPaintDevice *device);

// The PDF bytes: A4 pages, 40 pt margins, the content flowing over as many pages as it needs, the
// rule and info lines kept together and never on a page of their own. A reader's text extraction
// gives back the document's own code points. Runs on any thread while a QGuiApplication exists.
QByteArray renderPdfExport(const OraScript &script);

// "<title>.pdf" made into one valid file name: separators, NUL and control characters become
// "_", an empty, "." or ".." title becomes "_", and the name is cut to fit 255 UTF-8 bytes.
QString pdfExportFileName(const QString &title);
// The same with another extension (".md", ".txt").
QString exportFileName(const QString &title, const QString &extension);

// Where exports are written before they are shared: "oratelle-exports" in the user's runtime
// folder, private to the user (0700). Created when missing; throws ExportError when it cannot be
// made private.
QString exportFolder();

class ScriptExporter
{
public:
    QString markdownExportText(const OraScript &script) const { return ::markdownExportText(script); }
    // Renders off the calling thread and writes the file into the export folder (an existing file
    // is overwritten); answers the file's path.
    QFuture<QString> writePdfExportFile(const OraScript &script) const;
    // The blocking form, for tools.
    QString writePdfExportFileNow(const OraScript &script) const;
};
