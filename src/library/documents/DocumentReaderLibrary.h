#pragma once
// The DOCX reader (libzip) lives in a library of their own, loaded from the
// app's library folder on the first import rather than at every start. Safe on any thread.
#include "library/documents/readers/DocumentReaders.h"

#include <QByteArray>
#include <QString>

// Where the readers library is loaded from: beside liboratelle_core.so.
QString documentReaderLibraryPath();
// Loads the readers library now (once); throws DocumentImportError when it cannot be loaded.
void loadDocumentReaders();

// The inflated "word/document.xml" of a DOCX, at most maxBodyBytes. Throws DocumentFormatError
// or DocumentImportError (also when the readers library cannot be loaded).
QByteArray readDocxBody(const QByteArray &bytes, qint64 maxBodyBytes);
