#pragma once
// What the PDF reader process (oratelle-pdf-reader) writes on its standard output: frames of a
// 32-bit big-endian length and a QDataStream body. First the page count, then one frame per page
// in order, then "done"; or a failure, which ends the output.
#include "library/documents/PdfWord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct PdfReaderFrame {
    enum class Kind : quint8 { pageCount = 1, page = 2, failure = 3, done = 4 };

    Kind kind = Kind::done;
    int pageCount = 0;    // pageCount
    int pageIndex = 0;    // page
    QList<PdfWord> words; // page
    QString failure;      // failure: the text the import shows

    bool operator==(const PdfReaderFrame &) const = default;
};

// The largest frame read: a page's words at the reader's page limit, with room to spare.
inline constexpr qint64 maxPdfReaderFrameBytes = 256ll * 1024 * 1024;

QByteArray encodePdfReaderFrame(const PdfReaderFrame &frame);
// Takes the first complete frame off the front of buffer; nothing while it is incomplete. Throws
// std::runtime_error for a frame that is too long or does not decode.
std::optional<PdfReaderFrame> takePdfReaderFrame(QByteArray &buffer);
