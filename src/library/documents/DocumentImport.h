#pragma once
// Reads a TXT, Markdown, DOCX or PDF document into an ImportedDocument. The file name's
// extension decides the format; the bytes are never sniffed.
#include "library/documents/ImportedDocument.h"
#include "library/documents/PdfText.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

class QThreadPool;

// Files above this size are refused ("Document is too large"); the read itself stops there, so a
// pipe or a device that reports no size is bounded too.
inline constexpr qint64 maxImportFileBytes = 256ll * 1024 * 1024;
QString documentTooLargeText();

// Blocking forms; they run on any thread. Bytes moved in are let go once decoded. control hears of
// a PDF's pages and may stop the import; a stopped import throws DocumentImportCancelledError (a
// PDF at once, other documents once read).
ImportedDocument extractDocumentTextNow(QByteArray bytes, const QString &fileName, const PdfReadControl &control = {});
ImportedDocument readDocumentFileNow(const QString &path, const PdfReadControl &control = {});

// The threads imports run on: quitting never waits for them.
QThreadPool *documentImportPool();

// The same off the calling thread (documentImportPool); the result arrives on the caller's event
// loop when awaited.
QFuture<ImportedDocument> extractDocumentText(QByteArray bytes, const QString &fileName);
QFuture<ImportedDocument> readDocumentFile(const QString &path, PdfReadControl control = {});
// The file's bytes (the same size limit and read errors as readDocumentFile). Only a regular file
// is read: a FIFO, a device or a folder is refused at once.
QByteArray readImportFileBytes(const QString &path);
