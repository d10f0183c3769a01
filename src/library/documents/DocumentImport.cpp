#include "library/documents/DocumentImport.h"

#include "core/BackgroundTask.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/DocxText.h"
#include "library/documents/ImportCleanup.h"
#include "library/documents/PdfText.h"
#include "library/documents/TextDecoding.h"

#include "core/BoundedRead.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ImportedDocument extractDocumentTextNow(QByteArray bytes, const QString &fileName)
{
    const QString extension = documentExtension(fileName);
    if (!importableExtensions().contains(extension))
        throw UnsupportedDocumentError(QStringLiteral("Unsupported document type: ") + extension);
    const DocumentImportFormat format = importFormatForExtension(extension);
    const ImportCleanupOptions options = cleanupPresetFor(format);
    QString text;
    switch (format) {
    case DocumentImportFormat::txt:
    case DocumentImportFormat::markdown: {
        QString decoded = decodeImportedText(bytes);
        bytes = QByteArray(); // the caller's bytes are moved in: no longer held while cleaning
        text = cleanPlainText(std::move(decoded), options);
        break;
    }
    case DocumentImportFormat::docx:
        text = extractDocxText(bytes, options);
        break;
    case DocumentImportFormat::pdf:
        text = extractPdfText(bytes, options);
        break;
    }
    if (text.isEmpty())
        throw DocumentFormatError(QStringLiteral("Imported document is empty"));
    return {documentTitleFromFileName(fileName), text};
}

QString documentTooLargeText()
{
    return QStringLiteral("Document is too large");
}

QByteArray readImportFileBytes(const QString &path)
{
    // Opened without waiting: a FIFO or a device named like a document would otherwise block the
    // open until a writer comes, and only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw DocumentImportError(
            QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw DocumentImportError(QStringLiteral("Cannot open file, path = '%1' (not a regular file)").arg(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DocumentImportError(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    const std::optional<QByteArray> bytes = readAtMost(file, maxImportFileBytes);
    if (file.error() != QFileDevice::NoError)
        throw DocumentImportError(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
    if (!bytes)
        throw DocumentImportError(documentTooLargeText());
    return *bytes;
}

ImportedDocument readDocumentFileNow(const QString &path)
{
    return extractDocumentTextNow(readImportFileBytes(path), documentBaseName(path));
}

QThreadPool *documentImportPool()
{
    // Never destroyed, so never waited for: a quit does not wait until a slow read or a reader
    // stuck in a document ends; the process ends with it.
    static QThreadPool *const pool = new QThreadPool;
    return pool;
}

QFuture<ImportedDocument> extractDocumentText(QByteArray bytes, const QString &fileName)
{
    return runInBackground(
        [bytes = std::move(bytes), fileName]() mutable { return extractDocumentTextNow(std::move(bytes), fileName); },
        documentImportPool());
}

QFuture<ImportedDocument> readDocumentFile(const QString &path)
{
    return runInBackground([path] { return readDocumentFileNow(path); }, documentImportPool());
}
