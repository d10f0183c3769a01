#pragma once
// One word as the PDF reader places it on its page (y grows downwards). The box is as high as the
// font's line: its size times its ascent and descent.
#include <QRectF>
#include <QString>

struct PdfWord {
    QString text;
    QRectF box;
    bool spaceAfter = true; // the reader saw a word gap after it

    bool operator==(const PdfWord &) const = default;
};
