// PDF import: any bytes give pages of words within the reader's limits or a reader failure,
// never a crash (the reader that runs in the PDF reader process, here in process); the frames
// that carry the pages to the app decode to what was sent; the page-layout steps keep their words.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "library/documents/PdfReaderFrames.h"
#include "library/documents/PdfText.h"
#include "library/documents/pdfreader/PdfPageReader.h"

namespace {

// Larger inputs only slow the search down: a few kilobytes hold every structure of the format.
constexpr size_t maxInputBytes = 16 * 1024;
// A document of many pages is read a few pages deep: the pages go through the same steps.
constexpr int maxPagesRead = 8;

void readPages(const QByteArray &bytes)
{
    try {
        PdfPageReader reader(bytes);
        QList<QList<PdfTextLine>> pages;
        qsizetype units = 0;
        for (int index = 0; index < qMin(reader.pageCount(), maxPagesRead); ++index) {
            PdfReaderFrame frame;
            frame.kind = PdfReaderFrame::Kind::page;
            frame.pageIndex = index;
            frame.words = reader.pageWords(index);
            for (const PdfWord &word : frame.words)
                units += word.text.size();
            fuzzCheck(units <= PdfPageReader::maxDocumentTextUnits);
            const QByteArray encoded = encodePdfReaderFrame(frame);
            QByteArray buffer = encoded;
            const std::optional<PdfReaderFrame> decoded = takePdfReaderFrame(buffer);
            // Compared as bytes: a box may hold NaN.
            fuzzCheck(decoded && buffer.isEmpty() && encodePdfReaderFrame(*decoded) == encoded);
            pages.append(pdfLinesFromWords(frame.words));
        }
        cleanPdfPages(pdfPageTexts(pages), cleanupPresetFor(DocumentImportFormat::pdf));
    } catch (const PdfPageReaderFailure &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > maxInputBytes)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size);
    readPages(bytes);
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
