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
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opened without waiting: a FIFO or a device named like a document would otherwise block the
// open until a writer comes, and only a regular file is read.
void openRegularFile(QFile &file, const QString &path)
{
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
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DocumentImportError(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
}

[[noreturn]] void throwReadError(const QString &path, const QFile &file)
{
    throw DocumentImportError(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
}

// Whether the bytes end inside a UTF-8 sequence (a file cut off in the middle of a character).
bool endsInsideUtf8Sequence(QByteArrayView tail)
{
    for (qsizetype back = 1; back <= qMin<qsizetype>(4, tail.size()); ++back) {
        const uchar byte = uchar(tail.at(tail.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the sequence's start
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

// A plain-text file decoded straight from the file a chunk at a time, so that its bytes and its
// text are never held whole at once: valid UTF-8 only. Nothing for anything else (a byte-order
// mark of UTF-16 or UTF-32, a zero byte, an invalid or cut-off sequence, a file that grows while
// it is read): the caller then reads the whole file for decodeImportedText.
std::optional<QString> readUtf8TextFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    const qint64 size = file.size();
    if (size > maxImportFileBytes)
        throw DocumentImportError(documentTooLargeText());
    // UTF-8 never gives more UTF-16 units than it has bytes; pages never written stay unused.
    QString text(qsizetype(size) + 4, Qt::Uninitialized);
    QChar *end = text.data();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    QByteArray tail;
    qint64 total = 0;
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            throwReadError(path, file);
        if (read == 0)
            break;
        const QByteArrayView bytes(chunk.constData(), qsizetype(read));
        if (total == 0) {
            const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
            if (marked && *marked != QStringConverter::Utf8)
                return std::nullopt;
        }
        total += read;
        if (total > size || bytes.contains('\0'))
            return std::nullopt;
        end = decoder.appendToBuffer(end, bytes);
        if (decoder.hasError())
            return std::nullopt;
        tail = bytes.last(qMin<qsizetype>(4, bytes.size())).toByteArray();
    }
    if (endsInsideUtf8Sequence(tail))
        return std::nullopt;
    text.truncate(end - text.constData());
    return text;
}

void throwIfCancelled(const PdfReadControl &control)
{
    if (control.cancel && control.cancel())
        throw DocumentImportCancelledError();
}

ImportedDocument plainTextDocument(QString decoded, DocumentImportFormat format, const QString &fileName)
{
    const QString text = cleanPlainText(std::move(decoded), cleanupPresetFor(format));
    if (text.isEmpty())
        throw DocumentFormatError(QStringLiteral("Imported document is empty"));
    return {documentTitleFromFileName(fileName), text};
}

} // namespace

ImportedDocument extractDocumentTextNow(QByteArray bytes, const QString &fileName, const PdfReadControl &control)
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
        throwIfCancelled(control);
        return plainTextDocument(std::move(decoded), format, fileName);
    }
    case DocumentImportFormat::docx:
        text = extractDocxText(bytes, options);
        break;
    case DocumentImportFormat::pdf:
        text = extractPdfText(bytes, options, control);
        break;
    }
    throwIfCancelled(control);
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
    QFile file;
    openRegularFile(file, path);
    const std::optional<QByteArray> bytes = readAtMost(file, maxImportFileBytes);
    if (file.error() != QFileDevice::NoError)
        throwReadError(path, file);
    if (!bytes)
        throw DocumentImportError(documentTooLargeText());
    return *bytes;
}

ImportedDocument readDocumentFileNow(const QString &path, const PdfReadControl &control)
{
    throwIfCancelled(control);
    const QString fileName = documentBaseName(path);
    const QString extension = documentExtension(fileName);
    if (importableExtensions().contains(extension)) {
        const DocumentImportFormat format = importFormatForExtension(extension);
        if (format == DocumentImportFormat::txt || format == DocumentImportFormat::markdown) {
            if (std::optional<QString> text = readUtf8TextFile(path)) {
                throwIfCancelled(control);
                return plainTextDocument(*std::move(text), format, fileName);
            }
        }
    }
    QByteArray bytes = readImportFileBytes(path);
    throwIfCancelled(control);
    return extractDocumentTextNow(std::move(bytes), fileName, control);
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

QFuture<ImportedDocument> readDocumentFile(const QString &path, PdfReadControl control)
{
    return runInBackground([path, control = std::move(control)] { return readDocumentFileNow(path, control); },
                           documentImportPool());
}
