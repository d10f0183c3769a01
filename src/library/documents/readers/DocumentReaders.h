#pragma once
// The entry points of the document readers library (liboratelle_document_readers.so), which the
// app loads on its first import (library/documents/DocumentReaderLibrary.h). Each returns a
// DocumentReaderOutcome; on failure `failure` holds the text the import shows.
#include <QByteArray>
#include <QString>

enum DocumentReaderOutcome : int {
    documentRead = 0,
    // The content does not have the form its format requires (a DocumentFormatError).
    documentFormatFailure = 1,
    // The reader itself failed (a DocumentImportError with the reader's text).
    documentReaderFailure = 2,
};

extern "C" {
// The inflated "word/document.xml" of a DOCX, refused beyond maxBodyBytes whatever the archive
// declares: "DOCX body not found", "DOCX body is too large", or the zip reader's own text.
int oratelleReadDocxBody(const QByteArray &bytes, qint64 maxBodyBytes, QByteArray &body, QString &failure);
using ReadDocxBodyFunction = int (*)(const QByteArray &, qint64, QByteArray &, QString &);
}
