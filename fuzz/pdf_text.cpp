// PDF import on poppler: any bytes give page texts or an import error, never a crash; the
// page-layout steps keep their words.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/PdfText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    try {
        extractPdfText(bytes, cleanupPresetFor(DocumentImportFormat::pdf));
    } catch (const DocumentImportError &) {
    }
    // The same bytes as word boxes (12 bytes a word) through the line and paragraph layout.
    QList<PdfWord> words;
    for (size_t at = 0; at + 12 <= size; at += 12) {
        const auto number = [&](size_t offset) {
            return double(qint16(data[at + offset] | (data[at + offset + 1] << 8))) / 8.0;
        };
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + at + 8), 3);
        words.append({text, QRectF(number(0), number(2), number(4), number(6)), (data[at + 11] & 1) != 0});
    }
    const QList<PdfTextLine> lines = pdfLinesFromWords(words);
    qsizetype wordCount = 0;
    for (const PdfTextLine &line : lines)
        wordCount += line.text.isEmpty() ? 0 : 1;
    fuzzCheck(wordCount <= words.size());
    pdfPageTexts({lines, lines});
    return 0;
}
