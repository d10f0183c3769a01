/*
 * Runs a helper process on a document's bytes and turns its output frames into page callbacks. One
 * loop on the calling thread feeds input, collects output, asks for cancel and checks that frames
 * come as one count, the pages from 0 up, then done. A failure frame, a broken sequence or an
 * early end leaves the loop as an exception.
 */
#include "library/documents/PdfReaderProcess.h"

#include "core/AppLibraryLocation.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/PdfReaderFrames.h"

#include <QProcess>

namespace {

// How long one wait for output lasts before cancel is asked again.
constexpr int pollMilliseconds = 100;

QString readerStoppedText()
{
    return QStringLiteral("PDF could not be read: the reader stopped on it");
}

} // namespace

PdfReaderProcess::PdfReaderProcess(QString program) : m_program(std::move(program)) {}

QString PdfReaderProcess::defaultProgram()
{
    return appHelperProgram(QStringLiteral("oratelle-pdf-reader"), "ORATELLE_PDF_READER");
}

void PdfReaderProcess::read(const QByteArray &bytes, const PageHandler &onPage, const CancelCheck &cancel) const
{
    QProcess process;
    process.setProgram(m_program);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted())
        throw DocumentImportError(QStringLiteral("The PDF reader could not be started: ") + process.errorString());
    // Waits after the kill so that the process has ended before the QProcess is destroyed.
    const auto stop = [&process] {
        process.kill();
        process.waitForFinished();
    };
    process.write(bytes);
    // The channel closes only once the pending bytes are written; the reader then sees the end of
    // its input.
    process.closeWriteChannel();

    QByteArray buffer;
    // -1 means no count has arrived, which keeps it apart from a document of 0 pages.
    int pageCount = -1;
    int nextPage = 0;
    for (;;) {
        if (cancel && cancel()) {
            stop();
            throw DocumentImportCancelledError();
        }
        // Sampled before waiting and reading: if the process ends during this turn, another turn
        // still collects its last output before the end check below.
        const bool running = process.state() != QProcess::NotRunning;
        if (running && process.bytesToWrite() > 0)
            process.waitForBytesWritten(pollMilliseconds);
        else if (running && process.bytesAvailable() == 0)
            process.waitForReadyRead(pollMilliseconds);
        buffer += process.readAllStandardOutput();
        try {
            // One read may hold several frames or part of one; the rest stays in buffer for the
            // next turn.
            while (std::optional<PdfReaderFrame> frame = takePdfReaderFrame(buffer)) {
                switch (frame->kind) {
                case PdfReaderFrame::Kind::pageCount:
                    if (pageCount >= 0 || frame->pageCount < 0)
                        throw std::runtime_error("page count out of order");
                    pageCount = frame->pageCount;
                    break;
                case PdfReaderFrame::Kind::page:
                    // With a count of 3 and nextPage at 1, only index 1 passes: repeated, skipped
                    // and surplus pages are refused.
                    if (pageCount < 0 || frame->pageIndex != nextPage || nextPage >= pageCount)
                        throw std::runtime_error("page out of order");
                    ++nextPage;
                    onPage(frame->pageIndex, pageCount, std::move(frame->words));
                    // Asked here too, since many pages can be handed over within one turn of the
                    // outer loop.
                    if (cancel && cancel()) {
                        stop();
                        throw DocumentImportCancelledError();
                    }
                    break;
                case PdfReaderFrame::Kind::failure:
                    stop();
                    throw DocumentFormatError(frame->failure);
                case PdfReaderFrame::Kind::done:
                    if (pageCount < 0 || nextPage != pageCount)
                        throw std::runtime_error("pages missing");
                    process.waitForFinished();
                    return;
                }
            }
        } catch (const std::runtime_error &error) {
            // Import errors keep their own text. Any other runtime_error, from decoding, the order
            // checks or onPage, becomes the general one.
            if (dynamic_cast<const DocumentImportError *>(&error))
                throw;
            stop();
            throw DocumentImportError(readerStoppedText());
        }
        if (!running && process.bytesAvailable() == 0) {
            // Ended (crashed, killed by its limits, or ended early) before it answered in full.
            throw DocumentImportError(readerStoppedText());
        }
    }
}
