// DOCX text: input starting with "PK" is the archive itself; anything else is the body
// (word/document.xml) of an archive made around it. No crash, only import errors, and never more
// text than the body holds.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocxText.h"

#include <zip.h>

namespace {

// A stored (uncompressed) archive holding the body, as libzip writes it.
QByteArray archiveAround(const QByteArray &body)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    fuzzCheck(archive != nullptr);
    zip_source_t *source = zip_source_buffer(archive, body.constData(), zip_uint64_t(body.size()), 0);
    const zip_int64_t index = zip_file_add(archive, "word/document.xml", source, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    fuzzCheck(zip_close(archive) == 0);
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(target)), Qt::Uninitialized);
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const bool isArchive = input.startsWith("PK");
    const QByteArray docx = isArchive ? input : archiveAround(input);
    for (const DocumentImportFormat format : {DocumentImportFormat::docx, DocumentImportFormat::markdown}) {
        try {
            const QString text = extractDocxText(docx, cleanupPresetFor(format));
            // Every character of text takes at least one byte of the body.
            if (!isArchive)
                fuzzCheck(text.size() <= input.size());
        } catch (const DocumentImportError &) {
        }
    }
    return 0;
}
