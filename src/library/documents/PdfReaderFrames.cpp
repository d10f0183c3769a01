/*
 * Turns PdfReaderFrame values into length-prefixed bytes and back. The encoder writes a kind byte
 * and then the fields of that kind; the decoder is called again and again on a growing buffer and
 * takes one frame at a time. Both switch over the same kinds, so the order and width of the fields
 * must change on both sides together.
 */
#include "library/documents/PdfReaderFrames.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <stdexcept>

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

} // namespace

QByteArray encodePdfReaderFrame(const PdfReaderFrame &frame)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint8(frame.kind);
    switch (frame.kind) {
    case PdfReaderFrame::Kind::pageCount:
        out << qint32(frame.pageCount);
        break;
    case PdfReaderFrame::Kind::page:
        out << qint32(frame.pageIndex) << quint32(frame.words.size());
        for (const PdfWord &word : frame.words)
            out << word.text << word.box << word.spaceAfter;
        break;
    case PdfReaderFrame::Kind::failure:
        out << frame.failure;
        break;
    case PdfReaderFrame::Kind::done:
        break;
    }
    // The prefix counts the body alone: a done frame is the length 1 and the byte 4, five bytes in
    // all.
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), framed.data());
    return framed + body;
}

std::optional<PdfReaderFrame> takePdfReaderFrame(QByteArray &buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Checked before the body has arrived, so a bad length fails at once instead of letting the
    // buffer grow.
    if (length > maxPdfReaderFrameBytes)
        throw std::runtime_error("PDF reader frame too long");
    if (buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    const QByteArray body = buffer.mid(4, length);
    // Up to here the buffer is untouched and an incomplete frame can be tried again; from here the
    // frame is gone, even if decoding throws.
    buffer.remove(0, 4 + qsizetype(length));

    QDataStream in(body);
    in.setVersion(streamVersion);
    PdfReaderFrame frame;
    quint8 kind = 0;
    in >> kind;
    frame.kind = PdfReaderFrame::Kind(kind);
    switch (frame.kind) {
    case PdfReaderFrame::Kind::pageCount: {
        qint32 count = 0;
        in >> count;
        frame.pageCount = count;
        break;
    }
    case PdfReaderFrame::Kind::page: {
        qint32 index = 0;
        quint32 count = 0;
        in >> index >> count;
        frame.pageIndex = index;
        // Each word takes at least 37 bytes: no count can ask for more words than the body holds.
        if (qint64(count) * 37 > qint64(body.size()))
            throw std::runtime_error("PDF reader frame does not decode");
        // The 37 bytes are a 4-byte text length, four 8-byte doubles for the box and one byte for
        // spaceAfter.
        frame.words.reserve(count);
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            PdfWord word;
            in >> word.text >> word.box >> word.spaceAfter;
            frame.words.append(std::move(word));
        }
        break;
    }
    case PdfReaderFrame::Kind::failure:
        in >> frame.failure;
        break;
    case PdfReaderFrame::Kind::done:
        break;
    default:
        throw std::runtime_error("PDF reader frame does not decode");
    }
    // A short body sets the stream's status, a long one leaves bytes over; both are refused.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw std::runtime_error("PDF reader frame does not decode");
    return frame;
}
