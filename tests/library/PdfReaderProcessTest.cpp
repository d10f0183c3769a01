/*
 * Runs the PDF reader both as a real separate program and against small shell scripts that
 * misbehave in its place, and checks that the caller gets either pages or a DocumentImportError.
 * Pages come through a callback in page order, each with its words. The same reader is then
 * exercised through the import, with its text limit, progress and cancelling. The last test takes
 * the byte frames on their own, without a process, to show how a stream is cut into frames and
 * when it is refused.
 */
#include "support/library/DocumentFixtures.h"

#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/PdfReaderFrames.h"
#include "library/documents/PdfReaderProcess.h"
#include "library/documents/PdfText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a refusal into its message so that a test can compare it. Another kind of exception is not
// caught and fails the test, and a read that succeeds gives a text that differs from the expected
// messages.
QString readFailureOf(const PdfReaderProcess &reader, const QByteArray &bytes)
{
    try {
        reader.read(bytes, [](int, int, QList<PdfWord>) {});
    } catch (const DocumentImportError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// A reader program that is a shell script.
QString readerScript(const QTemporaryDir &dir, const QByteArray &body)
{
    // The name is the same for each body, so a later call in the same directory replaces the
    // earlier script.
    const QString path = dir.filePath(QStringLiteral("reader.sh"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The script first swallows its whole input. Without that it could end while the document is
    // still being written to it, and the test would see a broken pipe instead of the behaviour in
    // the body.
    file.write("#!/bin/sh\ncat >/dev/null\n" + body);
    // Closing writes out the buffered text before the script is run, and some systems refuse to
    // start a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(PdfReaderProcess, PagesArriveInOrderWithTheirWords)
{
    // The third page has no lines. It must still be reported, with an empty word list, so that the
    // indexes run through to the page count.
    const QByteArray pdf = handWrittenPdf({pdfLines({{"One", "page"}}), pdfLines({{"Two"}}), {}});
    QList<int> indexes;
    QStringList texts;
    PdfReaderProcess().read(pdf, [&](int index, int pageCount, QList<PdfWord> words) {
        EXPECT_EQ(pageCount, 3);
        indexes.append(index);
        QStringList page;
        for (const PdfWord &word : words)
            page.append(word.text);
        texts.append(page.join(QLatin1Char(' ')));
    });
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("One page"), QStringLiteral("Two"), QString()}));
}

TEST(PdfReaderProcess, ABombIsRefusedAndTheAppLives)
{
    // 200 million characters drawn on one page from a file of some 20 KB: poppler would gather
    // gigabytes; the reader stops the page at its limit.
    const QByteArray bomb = sharedTextPdf(1, 1000, 3200);
    // The file itself is small, so the refusal comes from the amount of text and not from the size
    // of the document.
    EXPECT_LT(bomb.size(), 64 * 1024);
    EXPECT_EQ(readFailureOf(PdfReaderProcess(), bomb), QStringLiteral("PDF holds too much text"));
    // Through the import: the same reason.
    try {
        extractDocumentTextNow(bomb, QStringLiteral("bomb.pdf"));
        ADD_FAILURE() << "the bomb was imported";
    } catch (const DocumentFormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("PDF holds too much text"));
    }
}

TEST(PdfReaderProcess, AReaderThatDiesOrBabblesIsAFailureNotACrash)
{
    QTemporaryDir dir;
    const QString stopped = QStringLiteral("PDF could not be read: the reader stopped on it");
    // The bodies write octal bytes through the shell's printf. In the last case the length is 5,
    // followed by a kind byte 1 and the page count 2 in four bytes; the script then exits before a
    // page is sent.
    struct Case {
        const char *name;
        QByteArray script;
    } cases[] = {
        {"aborts", "kill -ABRT $$\n"},
        {"endsSilently", "exit 0\n"},
        // A frame that says it is longer than any frame may be.
        {"hugeFrame", "printf '\\377\\377\\377\\377'\n"},
        // A page count, then nothing more.
        {"stopsMidway", "printf '\\000\\000\\000\\005\\001\\000\\000\\000\\002'\n"},
    };
    for (const Case &c : cases) {
        const PdfReaderProcess reader(readerScript(dir, c.script));
        EXPECT_EQ(readFailureOf(reader, "%PDF-1.4"), stopped) << c.name;
    }
    // Only the beginning is compared, which leaves the rest of the message free to differ.
    EXPECT_TRUE(readFailureOf(PdfReaderProcess(dir.filePath(QStringLiteral("missing"))), "%PDF-1.4")
                    .startsWith(QStringLiteral("The PDF reader could not be started")));
}

TEST(PdfReaderProcess, AnImportStopsWhenCancelledAndReportsProgress)
{
    const QByteArray pdf = sharedTextPdf(50, 10, 1);
    QList<std::pair<int, int>> progress;
    PdfReadControl control;
    control.progress = [&](int read, int count) { progress.append({read, count}); };
    // Cancelling is tied to the progress already reported, so the stop falls after the third page
    // on any machine, however fast it is.
    control.cancel = [&] { return progress.size() >= 3; };
    EXPECT_THROW(extractPdfText(pdf, cleanupPresetFor(DocumentImportFormat::pdf), control),
                 DocumentImportCancelledError);
    ASSERT_GE(progress.size(), 3);
    // Progress counts the pages read, starting at 1, whereas the page index of the reader starts
    // at 0.
    EXPECT_EQ(progress.first(), std::make_pair(1, 50));
    EXPECT_EQ(progress.at(2), std::make_pair(3, 50));
    // The exact number is left open, but it must stay under 50: otherwise the whole document was
    // read in spite of the cancel.
    EXPECT_LT(progress.size(), 50);
}

TEST(PdfReaderFrames, DecodeWhatWasSentAndRefuseTheRest)
{
    PdfReaderFrame page;
    page.kind = PdfReaderFrame::Kind::page;
    page.pageIndex = 7;
    page.words = {{QStringLiteral("é"), QRectF(1, 2, 3, 4), false}, {QStringLiteral("b"), QRectF(5, 6, 7, 8), true}};
    PdfReaderFrame failure;
    failure.kind = PdfReaderFrame::Kind::failure;
    failure.failure = QStringLiteral("PDF is password-protected");
    QByteArray stream = encodePdfReaderFrame(page) + encodePdfReaderFrame(failure);
    // Ten bytes end inside the first frame. This gives no value instead of an exception, because
    // more bytes may still arrive.
    QByteArray partial = stream.left(10);
    EXPECT_EQ(takePdfReaderFrame(partial), std::nullopt);
    // Each call removes the frame it returns from the front of the stream, so the next call finds
    // the failure frame and the stream ends up empty.
    EXPECT_EQ(takePdfReaderFrame(stream), page);
    EXPECT_EQ(takePdfReaderFrame(stream), failure);
    EXPECT_TRUE(stream.isEmpty());
    // A word count larger than the frame could hold, and an unknown kind.
    QByteArray lying("\x00\x00\x00\x09\x02\x00\x00\x00\x00\x7f\xff\xff\xff", 13);
    // The length 9 is honest: one kind byte, a four-byte page index and a four-byte word count.
    // The count claims over two billion words with no bytes left, so it must be refused before it
    // is believed.
    EXPECT_THROW(takePdfReaderFrame(lying), std::runtime_error);
    // The length 1 covers just the kind byte 9. The size is given explicitly because the literal
    // contains zero bytes.
    QByteArray unknown("\x00\x00\x00\x01\x09", 5);
    EXPECT_THROW(takePdfReaderFrame(unknown), std::runtime_error);
}
