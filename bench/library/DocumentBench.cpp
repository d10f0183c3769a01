// Costs of document import, its cleanup and PDF export; all of it runs off the UI thread.
#include "support/PeakMemory.h"
#include "support/library/DocumentFixtures.h"

#include "library/OraScript.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/DocxText.h"
#include "library/documents/ImportCleanup.h"
#include "library/documents/PdfText.h"
#include "library/documents/ScriptExporter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// PDF export draws text: it needs a GUI application (offscreen without a display).
bool ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    static int argc = 1;
    static char name[] = "bench_library";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    return true;
}

const QStringList &sentences()
{
    static const QStringList list{
        QStringLiteral("Revenue grew strongly in the third quarter while costs stayed flat."),
        QStringLiteral("Our teams shipped the new release ahead of the planned date."),
        QStringLiteral("Customers asked for better offline support and faster sync."),
        QStringLiteral("Next year we will invest in quality, speed and accessibility."),
    };
    return list;
}

// About 10 MB of document.xml: paragraphs of runs, some numbered.
QByteArray largeDocx()
{
    QString body;
    int i = 0;
    while (body.size() < 10 * 1024 * 1024) {
        const bool listItem = i % 5 == 0;
        body +=
            QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2 </w:t></w:r><w:r><w:t>%3</w:t></w:r></w:p>")
                .arg(listItem ? QStringLiteral("<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>") : QString(),
                     sentences().at(i % 4), sentences().at((i + 1) % 4));
        ++i;
    }
    return docxWithBody(body);
}

// 300 letter pages with a running header, 40 lines of words and a page number.
QByteArray longPdf()
{
    QList<QList<PdfFixtureWord>> pages;
    for (int page = 0; page < 300; ++page) {
        QList<QStringList> lines{{"ACME", "Quarterly", "Review"}};
        for (int line = 0; line < 40; ++line)
            lines.append(sentences().at((page + line) % 4).split(QLatin1Char(' ')));
        QList<PdfFixtureWord> words = pdfLines(lines, 760, 17);
        words += pdfLines({{QString::number(page + 1)}}, 30);
        pages.append(words);
    }
    return handWrittenPdf(pages);
}

OraScript scriptOfLength(int characters)
{
    OraScript script;
    script.title = QStringLiteral("Quarterly review");
    script.description = QStringLiteral("All hands");
    QString content;
    for (int i = 0; content.size() < characters; ++i)
        content += (i % 3 == 2 ? QStringLiteral("今天我们讨论第三季度的业绩与明年的计划。") : sentences().at(i % 4)) +
                   (i % 6 == 5 ? QStringLiteral("\n\n") : QStringLiteral(" "));
    script.content = content.left(characters);
    script.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
    script.updatedAt = script.createdAt;
    script.wordCount = script.content.trimmed().size();
    return script;
}

void BM_DocxImport10MB(benchmark::State &state)
{
    static const QByteArray docx = largeDocx();
    for (auto _ : state)
        benchmark::DoNotOptimize(extractDocumentTextNow(docx, QStringLiteral("Big.docx")));
}
BENCHMARK(BM_DocxImport10MB)->Unit(benchmark::kMillisecond);

// A nesting DOCX of 2.4 KB (22,000 paragraphs each inside the one before): refused at once.
// peakMemoryMB: the process's peak while it is read.
void BM_DocxNestingBomb(benchmark::State &state)
{
    const QByteArray docx = nestedParagraphsDocx(22'000);
    resetPeakMemory();
    for (auto _ : state) {
        try {
            extractDocumentTextNow(docx, QStringLiteral("Bomb.docx"));
        } catch (const std::exception &) {
        }
    }
    state.counters["fileBytes"] = double(docx.size());
    state.counters["peakMemoryMB"] = peakMemoryMB();
}
BENCHMARK(BM_DocxNestingBomb)->Unit(benchmark::kMillisecond);

// A 200 MB text file of wrapped lines and paragraphs, read and cleaned as an import does.
// peakOverInput: the process's peak resident memory while importing, over the file's size.
void BM_TextImport200MB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the text file");
            return;
        }
        QByteArray chunk;
        for (int i = 0; chunk.size() < 1024 * 1024; ++i)
            chunk += sentences().at(i % 4).toUtf8() + (i % 2 ? "\n" : " wrap-\nped ") + (i % 9 == 8 ? "\n" : "");
        for (int i = 0; i < 200; ++i)
            file.write(chunk);
    }
    const double inputMB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    double baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        baseline = peakMemoryMB();
        state.ResumeTiming();
        benchmark::DoNotOptimize(readDocumentFileNow(path));
    }
    state.counters["inputMB"] = inputMB;
    state.counters["peakOverInput"] = (peakMemoryMB() - baseline) / inputMB;
}
BENCHMARK(BM_TextImport200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor under BM_TextImport200MB: the same file's text written once into fresh memory (what
// any import must at least do). On a virtual machine where the first write to a page is dear,
// this, not the decoding or cleanup, sets most of the import's time.
void BM_FreshTextMemory200MB(benchmark::State &state)
{
    const qsizetype units = 200 * 1024 * 1024;
    for (auto _ : state) {
        QString text(units, Qt::Uninitialized);
        std::fill_n(text.data(), units, QLatin1Char('a'));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_FreshTextMemory200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PdfImport300Pages(benchmark::State &state)
{
    static const QByteArray pdf = longPdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(extractDocumentTextNow(pdf, QStringLiteral("Long.pdf")));
}
BENCHMARK(BM_PdfImport300Pages)->Unit(benchmark::kMillisecond);

// PDFs of N pages that each draw ten lines: the time per page (perPage) stays the same at any
// length. The reader runs in its process; the bytes are piped to it.
void BM_PdfImportPages(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QByteArray pdf = sharedTextPdf(pages, 10, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(extractDocumentTextNow(pdf, QStringLiteral("Pages.pdf")));
    state.counters["perPage"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PdfImportPages)->Arg(5'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 512 KB-class PDF bomb (200 million characters drawn on one page from 20 KB): refused.
void BM_PdfBomb(benchmark::State &state)
{
    const QByteArray pdf = sharedTextPdf(1, 1000, 3200);
    for (auto _ : state) {
        try {
            extractDocumentTextNow(pdf, QStringLiteral("Bomb.pdf"));
        } catch (const std::exception &) {
        }
    }
    state.counters["fileKB"] = double(pdf.size()) / 1024.0;
}
BENCHMARK(BM_PdfBomb)->Unit(benchmark::kMillisecond)->Iterations(1);

// 250 MB of "ab-\ncd ": every line break joins a hyphenated word. peakOverInput: the peak
// resident memory while cleaning, over the text's size in UTF-16.
void BM_CleanHyphenated250MB(benchmark::State &state)
{
    const qsizetype units = 250ll * 1000 * 1000 / 2;
    double baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString text = QStringLiteral("ab-\ncd ").repeated(units / 7);
        resetPeakMemory();
        baseline = peakMemoryMB();
        state.ResumeTiming();
        benchmark::DoNotOptimize(cleanPlainText(std::move(text), cleanupPresetFor(DocumentImportFormat::txt)));
    }
    state.counters["peakOverInput"] = (peakMemoryMB() - baseline) / (double(units / 7 * 7) * 2 / (1024.0 * 1024.0));
}
BENCHMARK(BM_CleanHyphenated250MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CleanPdfPages300(benchmark::State &state)
{
    static const QStringList pages = extractPdfPageTexts(longPdf());
    const ImportCleanupOptions options = cleanupPresetFor(DocumentImportFormat::pdf);
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanPdfPages(pages, options));
}
BENCHMARK(BM_CleanPdfPages300)->Unit(benchmark::kMillisecond);

void BM_CleanPlainText1MB(benchmark::State &state)
{
    QString text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += sentences().at(i % 4) + (i % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" wrap-\r\nped ")) +
                (i % 10 == 9 ? QStringLiteral("\r\n") : QString());
    const ImportCleanupOptions options = cleanupPresetFor(DocumentImportFormat::txt);
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanPlainText(text, options));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_CleanPlainText1MB)->Unit(benchmark::kMillisecond);

void BM_PdfExport(benchmark::State &state)
{
    if (!ensureGuiApplication()) {
        state.SkipWithError("needs a QGuiApplication");
        return;
    }
    const OraScript script = scriptOfLength(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderPdfExport(script));
}
BENCHMARK(BM_PdfExport)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

} // namespace
