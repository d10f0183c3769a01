/*
 * Loads the DOCX reader's shared library on first use and calls it through one resolved function
 * pointer. The call reports an outcome code and a failure text, which throwOnFailure turns into
 * this module's exceptions.
 */
#include "library/documents/DocumentReaderLibrary.h"

#include "core/AppLibraryLocation.h"
#include "library/documents/DocumentImportErrors.h"

#include <QDir>
#include <QLibrary>

namespace {

struct ReaderEntries {
    ReadDocxBodyFunction readDocxBody = nullptr;
    QString failure;
};

ReaderEntries loadReaders()
{
    // Never unloaded.
    QLibrary library(documentReaderLibraryPath());
    ReaderEntries entries;
    if (!library.load()) {
        entries.failure = library.errorString();
        return entries;
    }
    entries.readDocxBody = reinterpret_cast<ReadDocxBodyFunction>(library.resolve("oratelleReadDocxBody"));
    if (!entries.readDocxBody)
        entries.failure = library.errorString();
    return entries;
}

const ReaderEntries &readers()
{
    // Initialised once, even when several threads arrive together. A failed load is kept too:
    // later calls throw the same text without trying again.
    static const ReaderEntries entries = loadReaders();
    if (!entries.readDocxBody)
        throw DocumentImportError(QStringLiteral("The document readers could not be loaded: ") + entries.failure);
    return entries;
}

void throwOnFailure(int outcome, const QString &failure)
{
    if (outcome == documentFormatFailure)
        throw DocumentFormatError(failure);
    if (outcome != documentRead)
        throw DocumentImportError(failure);
}

} // namespace

QString documentReaderLibraryPath()
{
    // Beside liboratelle_core.so, in the build tree as when installed.
    return QDir(appLibraryDirectory()).filePath(QStringLiteral(ORATELLE_DOCUMENT_READERS_FILE));
}

void loadDocumentReaders()
{
    readers();
}

QByteArray readDocxBody(const QByteArray &bytes, qint64 maxBodyBytes)
{
    QByteArray body;
    QString failure;
    // throwOnFailure takes failure by reference, so it sees the text written by the reader call in
    // the same expression.
    throwOnFailure(readers().readDocxBody(bytes, maxBodyBytes, body, failure), failure);
    return body;
}
