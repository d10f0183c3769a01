#pragma once
// The text of a PDF document, page by page, cleaned with cleanPdfPages.
#include "library/documents/ImportCleanup.h"
#include "library/documents/PdfReaderProcess.h"
#include "library/documents/PdfWord.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

// What a caller may see of a long PDF import and how it may stop it.
struct PdfReadControl {
    std::function<void(int pagesRead, int pageCount)> progress;
    PdfReaderProcess::CancelCheck cancel;
};

// One line of a page as it is laid out; height: the highest of its words' boxes.
struct PdfTextLine {
    QString text;
    QRectF box;
    double height = 0;

    bool operator==(const PdfTextLine &) const = default;
};

// Rebuilds text lines from words in reading order: a word continues the line when it overlaps
// the line's vertical extent by at least half the smaller height and does not start left of the
// previous word. Words are trimmed; empty ones are dropped. Two words of a line are parted by a
// space when the reader saw a gap after the first, or when the second starts more than a quarter
// of the text's height after it; otherwise they are one word (a word drawn in pieces, as kerning
// does).
QList<PdfTextLine> pdfLinesFromWords(const QList<PdfWord> &words);

// The text of each page: its lines joined with "\n", with an empty line before each line that
// starts a paragraph in the layout. That is a line set clearly further below the line above than
// lines of its height are elsewhere in the document (a quarter more), or more than two and a half
// times its height below it; or a line indented by at least three quarters of its height from the
// page's usual left edge, below a line that is neither indented nor a bullet.
QStringList pdfPageTexts(const QList<QList<PdfTextLine>> &pages);

// The text lines of every page ("\n"-joined, one entry per page), read in the PDF reader
// process: fails as PdfReaderProcess::read. progress, when given, hears of each page read (pages
// read, page count); cancel, when given, is asked between pages.
QStringList extractPdfPageTexts(const QByteArray &bytes, const PdfReadControl &control = {});

QString extractPdfText(const QByteArray &bytes, const ImportCleanupOptions &options,
                       const PdfReadControl &control = {});
