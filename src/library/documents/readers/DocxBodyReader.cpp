// The DOCX half of the document readers: the document's body, inflated with libzip.
#include "library/documents/readers/DocumentReaders.h"

#include <memory>
#include <zip.h>

namespace {

// Discarding frees the archive without trying to write anything back, which suits one opened
// read-only.
struct ZipArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

int failWith(QString &failure, int outcome, const QString &text)
{
    failure = text;
    return outcome;
}

int zipFailure(QString &failure, zip_error_t *error)
{
    // The message belongs to the error object, so it is copied before zip_error_fini releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    zip_error_fini(error);
    return failWith(failure, documentReaderFailure, text);
}

} // namespace

int oratelleReadDocxBody(const QByteArray &bytes, qint64 maxBodyBytes, QByteArray &body, QString &failure)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must stay
    // unchanged until the archive is gone.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        return zipFailure(failure, &error);
    std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // The archive takes over the source only when opening succeeds; after a failure it still
        // has to be freed here.
        zip_source_free(source);
        return zipFailure(failure, &error);
    }
    zip_error_fini(&error);

    const QString tooLarge = QStringLiteral("DOCX body is too large");
    const zip_int64_t index = zip_name_locate(archive.get(), "word/document.xml", 0);
    if (index < 0)
        return failWith(failure, documentFormatFailure, QStringLiteral("DOCX body not found"));
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Refuses an oversized body before inflating any of it, and keeps the reserve below within
    // maxBodyBytes. If the lookup fails, stat.valid stays 0 from zip_stat_init, and only the count
    // in the loop applies.
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > zip_uint64_t(maxBodyBytes))
        return failWith(failure, documentFormatFailure, tooLarge);

    // Declared after the archive, so it is closed before the archive is discarded.
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!file)
        return failWith(failure, documentReaderFailure, QString::fromUtf8(zip_strerror(archive.get())));
    // The declared size can lie: the inflated bytes are counted too.
    if (stat.valid & ZIP_STAT_SIZE)
        body.reserve(qsizetype(stat.size));
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0)
            return failWith(failure, documentReaderFailure, QString::fromUtf8(zip_file_strerror(file.get())));
        if (read == 0)
            break;
        // Checked before appending, so body does not grow past the limit: with a limit of 100,000,
        // 65,536 bytes held and 40,000 more read, the sum of 105,536 is refused. The bytes already
        // appended stay in body, so callers must go by the outcome.
        if (body.size() + read > maxBodyBytes)
            return failWith(failure, documentFormatFailure, tooLarge);
        body.append(chunk, qsizetype(read));
    }
    return documentRead;
}
