// Import text cleanup on random UTF-16: every preset and the PDF page pass run without a crash,
// and what they give is tidy: no blank line at either end, never two blank lines in a row,
// no line with white space at either end; tidying it again changes nothing.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "library/documents/ImportCleanup.h"

namespace {

void checkTidy(const QString &text)
{
    fuzzCheck(!text.contains(QLatin1String("\n\n\n")));
    for (const QString &line : text.split(QLatin1Char('\n')))
        fuzzCheck(line == trimImportedText(line));
    fuzzCheck(tidyLines(text) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzUtf16(data, size);
    for (const DocumentImportFormat format :
         {DocumentImportFormat::txt, DocumentImportFormat::markdown, DocumentImportFormat::pdf}) {
        checkTidy(cleanPlainText(text, cleanupPresetFor(format)));
    }
    // Form feeds part the pages.
    const QString pages = cleanPdfPages(text.split(QChar(0x0C)), cleanupPresetFor(DocumentImportFormat::pdf));
    checkTidy(pages);
    const QString merged = mergeLinesIntoParagraphs(text);
    checkTidy(merged);
    fuzzCheck(merged.size() <= text.size());
    const QString joined = joinHyphenatedWords(text);
    fuzzCheck(joined.size() <= text.size());
    return 0;
}
