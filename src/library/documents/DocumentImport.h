#pragma once
// Reads a TXT, Markdown, DOCX or PDF document into an ImportedDocument. The file name's
// extension decides the format; the bytes are never sniffed.
#include "library/documents/ImportedDocument.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

// Files above this size are refused ("Document is too large"); the read itself stops there, so a
// pipe or a device that reports no size is bounded too.
inline constexpr qint64 maxImportFileBytes = 256ll * 1024 * 1024;
QString documentTooLargeText();

// Blocking forms; they run on any thread. Bytes moved in are let go once decoded.
ImportedDocument extractDocumentTextNow(QByteArray bytes, const QString &fileName);
ImportedDocument readDocumentFileNow(const QString &path);

// The same off the calling thread; the result arrives on the caller's event loop when awaited.
QFuture<ImportedDocument> extractDocumentText(QByteArray bytes, const QString &fileName);
QFuture<ImportedDocument> readDocumentFile(const QString &path);
// The file's bytes (the same size limit and read errors as readDocumentFile).
QByteArray readImportFileBytes(const QString &path);
