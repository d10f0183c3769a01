#pragma once
// Documents the import tests read: DOCX archives written with libzip, small hand-written PDFs,
// and PDFs typeset by Debian's tools at test time.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A zip archive holding the given entries (name, bytes), stored deflated.
QByteArray zipArchive(const QList<std::pair<QString, QByteArray>> &entries);
// A DOCX whose word/document.xml has the given <w:body> children.
QByteArray docxWithBody(const QString &bodyXml);
// A DOCX of paragraphs each inside the one before, depth levels deep, each with the run "word ".
QByteArray nestedParagraphsDocx(int depth);

// One word of a hand-written PDF page, at (x, y) from the page's bottom left, in 12 pt Helvetica.
struct PdfFixtureWord {
    double x;
    double y;
    QString text;
};
// A PDF whose pages draw their words one by one (Latin-1 text).
QByteArray handWrittenPdf(const QList<QList<PdfFixtureWord>> &pages);
// A PDF of pageCount letter pages that each draw chunksPerPage times one shared, deflated chunk of
// linesPerChunk lines of 64 characters, all set at one place: a few kilobytes can draw hundreds of
// millions of characters.
QByteArray sharedTextPdf(int pageCount, int linesPerChunk, int chunksPerPage);
// Words laid out as lines from the top of a US-letter page, one word after another.
QList<PdfFixtureWord> pdfLines(const QList<QStringList> &lines, double top = 740, double step = 16);

// The standard output of a program the document tests need (scripts/install-deps.sh installs
// them). Throws, failing the test, when it is missing or fails.
QByteArray runFixtureTool(const QString &program, const QStringList &arguments, const QByteArray &input = {});
// ms source typeset by groff as PostScript and made into a PDF by ghostscript.
QByteArray groffPdf(const QString &msSource);
// Plain text set by Pango into a PDF through Cairo (pango-view), with pango-view's options.
QByteArray pangoPdf(const QString &text, const QStringList &options);
// What poppler's pdftotext reads from a PDF file.
QString pdfToText(const QString &path);

#include <ostream>
// Readable QString values in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
