#pragma once
// The entry points of the document readers library (liboratelle_document_readers.so), which the
// app loads on its first import (library/documents/DocumentReaderLibrary.h). Each returns a
// DocumentReaderOutcome; on failure `failure` holds the text the import shows.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

// One word as the PDF reader places it on its page (y grows downwards). The box is as high as the
// font's line: its size times its ascent and descent.
struct PdfWord {
    QString text;
    QRectF box;
    bool spaceAfter = true; // the reader saw a word gap after it
};

enum DocumentReaderOutcome : int {
    documentRead = 0,
    // The content does not have the form its format requires (a DocumentFormatError).
    documentFormatFailure = 1,
    // The reader itself failed (a DocumentImportError with the reader's text).
    documentReaderFailure = 2,
};

extern "C" {
// The words of each page of a PDF: "PDF could not be read", "PDF is password-protected".
int oratelleReadPdfWords(const QByteArray &bytes, QList<QList<PdfWord>> &pages, QString &failure);
using ReadPdfWordsFunction = int (*)(const QByteArray &, QList<QList<PdfWord>> &, QString &);

// The inflated "word/document.xml" of a DOCX, refused beyond maxBodyBytes whatever the archive
// declares: "DOCX body not found", "DOCX body is too large", or the zip reader's own text.
int oratelleReadDocxBody(const QByteArray &bytes, qint64 maxBodyBytes, QByteArray &body, QString &failure);
using ReadDocxBodyFunction = int (*)(const QByteArray &, qint64, QByteArray &, QString &);
}
