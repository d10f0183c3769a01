#pragma once
// The text of a PDF document, page by page, cleaned with cleanPdfPages.
#include "library/documents/ImportCleanup.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// One word as the PDF reader places it on its page (y grows downwards).
struct PdfWord {
    QString text;
    QRectF box;
};

// Rebuilds text lines from words in reading order: a word continues the line when it overlaps
// the line's vertical extent by at least half the smaller height and does not start left of the
// previous word. Words are trimmed; empty ones are dropped.
QStringList pdfLinesFromWords(const QList<PdfWord> &words);

// The text lines of every page ("\n"-joined, one entry per page). Fails with
// DocumentFormatError "PDF is password-protected" or "PDF could not be read".
QStringList extractPdfPageTexts(const QByteArray &bytes);

QString extractPdfText(const QByteArray &bytes, const ImportCleanupOptions &options);
