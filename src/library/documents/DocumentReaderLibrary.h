#pragma once
// The PDF and DOCX readers (poppler, libzip) live in a library of their own, loaded from the
// app's library folder on the first import rather than at every start. Safe on any thread.
#include "library/documents/readers/DocumentReaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Where the readers library is loaded from: beside liboratelle_core.so.
QString documentReaderLibraryPath();
// Loads the readers library now (once); throws DocumentImportError when it cannot be loaded.
void loadDocumentReaders();

// The words of each page of a PDF. Throws DocumentFormatError or DocumentImportError (also
// when the readers library cannot be loaded).
QList<QList<PdfWord>> readPdfWords(const QByteArray &bytes);

// The inflated "word/document.xml" of a DOCX, at most maxBodyBytes. Throws as readPdfWords.
QByteArray readDocxBody(const QByteArray &bytes, qint64 maxBodyBytes);
