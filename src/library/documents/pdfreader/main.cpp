// oratelle-pdf-reader: reads the words of a PDF's pages for the app's import. The PDF's bytes
// arrive on stdin; the pages leave on stdout as frames (library/documents/PdfReaderFrames.h).
// The app starts one for each PDF it imports, so that a document poppler aborts on, or runs out
// of memory or time with, ends this process and not the app. It ends with the app.
#include "core/SanitizedBuild.h"
#include "library/documents/PdfReaderFrames.h"
#include "library/documents/pdfreader/PdfPageReader.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Far more than a real document needs; a document that needs more is not worth the machine.
constexpr rlim_t memoryLimitBytes = rlim_t(3) << 30;
constexpr rlim_t cpuLimitSeconds = 600;
constexpr qsizetype maxInputBytes = 256ll * 1024 * 1024;

void limitResources()
{
    const rlimit cpu{cpuLimitSeconds, cpuLimitSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(ORATELLE_ADDRESS_SANITIZED) && !defined(ORATELLE_THREAD_SANITIZED)
    // The sanitizers reserve terabytes of address space for their shadow memory.
    const rlimit memory{memoryLimitBytes, memoryLimitBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

bool writeAll(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false; // the app is gone or stopped listening
        }
        data += written;
        left -= written;
    }
    return true;
}

std::optional<QByteArray> readInput()
{
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (read == 0)
            return bytes;
        if (bytes.size() + read > maxInputBytes)
            return std::nullopt;
        bytes.append(chunk, read);
    }
}

PdfReaderFrame failure(const QString &text)
{
    PdfReaderFrame frame;
    frame.kind = PdfReaderFrame::Kind::failure;
    frame.failure = text;
    return frame;
}

} // namespace

int main()
{
    // Killed when the app ends, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    limitResources();
    std::optional<QByteArray> bytes = readInput();
    if (!bytes)
        return 2;
    try {
        PdfPageReader reader(*std::move(bytes));
        PdfReaderFrame count;
        count.kind = PdfReaderFrame::Kind::pageCount;
        count.pageCount = reader.pageCount();
        if (!writeAll(encodePdfReaderFrame(count)))
            return 1;
        for (int index = 0; index < reader.pageCount(); ++index) {
            PdfReaderFrame page;
            page.kind = PdfReaderFrame::Kind::page;
            page.pageIndex = index;
            page.words = reader.pageWords(index);
            if (!writeAll(encodePdfReaderFrame(page)))
                return 1;
        }
    } catch (const PdfPageReaderFailure &error) {
        return writeAll(encodePdfReaderFrame(failure(QString::fromStdString(error.what())))) ? 0 : 1;
    }
    return writeAll(encodePdfReaderFrame(PdfReaderFrame{})) ? 0 : 1;
}
