/*
 * Makes documents in memory for import tests, either byte by byte or by running typesetting
 * programs. The DOCX builders wrap body XML in a minimal package and hand it to zipArchive. Both
 * hand-made PDF builders prepare a list of object bodies whose order fixes their numbers, and
 * pdfOfObjects then adds the numbering, the offset table and the trailer. pdfLines computes word
 * positions that handWrittenPdf can draw. The remaining functions go through runFixtureTool, which
 * throws when a program is missing, fails or takes too long.
 */
#include "DocumentFixtures.h"

#include <QFile>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>
#include <zip.h>

QByteArray zipArchive(const QList<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and zip_close drops it; this extra
    // reference keeps the finished bytes readable afterwards, until zip_source_free below.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip open failed");
    for (const auto &[name, bytes] : entries) {
        // libzip reads the data when the archive is closed; keep a copy alive until then.
        void *copy = malloc(size_t(bytes.size()));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // The final 1 hands the copy to libzip, which releases it with free(); the memory must
        // therefore come from malloc, not new.
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // Closing is what compresses the entries and writes them into target, so the buffer can be
    // read only after this succeeds.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip close failed");
    zip_source_open(target);
    // The position at the end is the archive's size, used to allocate the result before going back
    // to the start to read it.
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    zip_source_read(target, out.data(), zip_uint64_t(size));
    zip_source_close(target);
    zip_source_free(target);
    return out;
}

QByteArray docxWithBody(const QString &bodyXml)
{
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:body>%1</w:body></w:document>")
            .arg(bodyXml);
    return zipArchive({{QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
                       {QStringLiteral("word/document.xml"), document.toUtf8()}});
}

// Opens all levels before closing any: depth 2 gives two opening paragraphs with their runs, then
// two closing tags, so the second paragraph is a child of the first.
QByteArray nestedParagraphsDocx(int depth)
{
    return docxWithBody(QStringLiteral("<w:p><w:r><w:t>word </w:t></w:r>").repeated(depth) +
                        QStringLiteral("</w:p>").repeated(depth));
}

namespace {
// A PDF of the given objects, numbered from 1 (the first is the catalog).
QByteArray pdfOfObjects(const QList<QByteArray> &objects)
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // An offset must be taken before the object's header is appended, since the table points
        // at the "1 0 obj" line. The header line "%PDF-1.4\n" has 9 bytes, so the first object is
        // at offset 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list; three objects give "0 4" here and /Size 4 in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by multiplication, so each must be exactly 20 bytes, including the
    // space before the newline: offset 9 becomes "0000000009 00000 n \n".
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Writes a PDF literal string. Parentheses and backslashes would end or alter it, so they get a
// backslash: a(b) becomes (a\(b\)). Characters outside Latin-1 do not survive the conversion.
QByteArray pdfString(const QString &text)
{
    QByteArray out("(");
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out + ")";
}
} // namespace

QByteArray handWrittenPdf(const QList<QList<PdfFixtureWord>> &pages)
{
    // Objects: 1 catalog, 2 page tree, 3 font, then per page its page object and content stream.
    QList<QByteArray> objects;
    QByteArray kids;
    // Each page takes two numbers, the page and then its content: two pages are objects 4 and 6
    // with contents 5 and 7. The appends in the loop below must keep this order.
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QByteArray stream;
        for (const PdfFixtureWord &word : pages.at(i)) {
            // Every word has its own BT and ET, because BT resets the text position; without that,
            // Td would move relative to the word before.
            stream += "BT /F1 12 Tf " + QByteArray::number(word.x) + " " + QByteArray::number(word.y) + " Td " +
                      pdfString(word.text) + " Tj ET\n";
        }
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    return pdfOfObjects(objects);
}

QByteArray sharedTextPdf(int pageCount, int linesPerChunk, int chunksPerPage)
{
    // Objects: 1 catalog, 2 page tree, 3 font, 4 the shared content, then the pages.
    QByteArray chunk = "BT /F1 10 Tf\n";
    // Tm sets an absolute position, unlike Td, so repeated lines land on the same spot and never
    // run off the page.
    const QByteArray line = "1 0 0 1 72 700 Tm (Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do.) Tj\n";
    for (int i = 0; i < linesPerChunk; ++i)
        chunk += line;
    chunk += "ET\n";
    const QByteArray deflated = qCompress(chunk, 9).mid(4); // a zlib stream without Qt's length
    // A page's content array may name one stream repeatedly, and a reader draws it each time. With
    // 10 pages, 100 chunks and 1000 lines of 64 characters, 64 million characters are drawn from
    // one stored stream.
    QByteArray contents = "[";
    for (int i = 0; i < chunksPerPage; ++i)
        contents += "4 0 R ";
    contents += "]";
    QByteArray kids;
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(5 + i) + " 0 R ";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(deflated.size()) + " /Filter /FlateDecode >>\nstream\n" + deflated +
            "\nendstream",
    };
    // These follow the four fixed objects, so page i is object 5 + i, as the kids list above
    // already says.
    for (int i = 0; i < pageCount; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " +
                       contents + " >>");
    }
    return pdfOfObjects(objects);
}

namespace {
// Helvetica advance widths (1/1000 em) of the characters the fixtures use.
double helveticaWidth(const QString &text, double size)
{
    // Both tables hold 26 widths in alphabetical order and are indexed by the distance from 'a' or
    // 'A'; a lost or added number would shift every letter after it.
    static const char *lower =
        "556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 556 500 722 500 500 500";
    static const char *upper =
        "667 667 722 722 667 611 778 722 278 500 667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 611";
    static const QList<QByteArray> lowerWidths = QByteArray(lower).split(' ');
    static const QList<QByteArray> upperWidths = QByteArray(upper).split(' ');
    double units = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            units += lowerWidths.at(c.unicode() - 'a').toDouble();
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            units += upperWidths.at(c.unicode() - 'A').toDouble();
        else if (c.isDigit())
            units += 556;
        else if (c == QLatin1Char('-'))
            units += 333;
        else
            units += 278;
    }
    // "Hi" at size 12 is (722 + 222) * 12 / 1000 = 11.328 points. Characters without a width of
    // their own count as 278, the width of a space.
    return units * size / 1000;
}
} // namespace

// Nothing wraps or starts a new page. With the default top and step, the 47th line is at y = 4 and
// the 48th would be below the page. An empty line still moves down one step.
QList<PdfFixtureWord> pdfLines(const QList<QStringList> &lines, double top, double step)
{
    QList<PdfFixtureWord> words;
    double y = top;
    for (const QStringList &line : lines) {
        double x = 72;
        for (const QString &word : line) {
            words.append({x, y, word});
            // A space is 278 * 12 / 1000 = 3.336 points wide, so a word after "Hi" starts at 72 +
            // 11.328 + 3.336 = 86.664.
            x += helveticaWidth(word, 12) + 3.336; // one space
        }
        y -= step;
    }
    return words;
}

QByteArray runFixtureTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        throw std::runtime_error(program.toStdString() + " is missing: run scripts/install-deps.sh");
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Programs that read standard input until its end, as groff does here, would otherwise wait
    // until the timeout of 60 seconds.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

QByteArray groffPdf(const QString &msSource)
{
    const QByteArray postScript = runFixtureTool(QStringLiteral("groff"), {"-ms", "-Tps"}, msSource.toUtf8());
    return runFixtureTool(QStringLiteral("ps2pdf"), {"-", "-"}, postScript);
}

QByteArray pangoPdf(const QString &text, const QStringList &options)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("text.txt"));
    const QString target = dir.filePath(QStringLiteral("text.pdf"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write the pango-view source");
    // Closing flushes the text to disk before the other process opens the file.
    file.close();
    // The .pdf ending of target makes pango-view write a PDF. The result is read into memory
    // before dir deletes both files on return.
    runFixtureTool(QStringLiteral("pango-view"), QStringList{"-q", "-o", target} + options + QStringList{source});
    QFile pdf(target);
    if (!pdf.open(QIODevice::ReadOnly))
        throw std::runtime_error("pango-view wrote no PDF");
    return pdf.readAll();
}

QString pdfToText(const QString &path)
{
    return QString::fromUtf8(runFixtureTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
}
