// The channels' message codec and the decode worker's frames. Bytes that decode give a value
// that encodes and decodes to the same value; a decoder keeping a large text reads them as the
// codec does, also again when it hands out the texts and lists it kept; bytes fed to the frame reader in
// pieces give the same frames as fed at once, and a corrupt stream stays corrupt.
#include "core/MessageCodec.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "speech/decoder/DecodeWorkerFrames.h"

#include <vector>

namespace {

std::vector<QByteArray> framesOf(const QByteArray &bytes, qsizetype piece, bool *corrupt)
{
    WorkerFrameReader reader;
    std::vector<QByteArray> frames;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.append(bytes.mid(at, piece));
        while (const std::optional<QByteArray> frame = reader.next())
            frames.push_back(*frame);
    }
    *corrupt = reader.isCorrupt();
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    bool ok = false;
    const QVariant value = decodeMessage(bytes, &ok);
    if (ok) {
        bool again = false;
        const QVariant back = decodeMessage(encodeMessage(value), &again);
        fuzzCheck(again);
        fuzzCheck(encodeMessage(back) == encodeMessage(value));
    }
    // Texts from 4 bytes and lists from 2 items on count as large here. The bytes come twice, then
    // with one byte changed (the rest may repeat what was kept); so does a message shaped as ours
    // (a map of lists and a text) made from them, whose changed byte may fall anywhere in it.
    MessageDecoder decoder(4, 2);
    QVariantList numbers;
    QVariantList mixed;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes[i]);
        numbers.append(qlonglong(byte) << (byte % 48));
        mixed.append(byte % 3 == 0   ? QVariant(QVariantList{byte, QString(byte % 7, QLatin1Char('x'))})
                     : byte % 3 == 1 ? QVariant(byte / 3.0)
                                     : QVariant(QString::number(byte)));
    }
    const QByteArray shaped =
        encodeMessage(QVariantMap{{QStringLiteral("breaks"), numbers},
                                  {QStringLiteral("more"), QVariantMap{{QStringLiteral("mixed"), mixed}}},
                                  {QStringLiteral("text"), fuzzUtf16(data, size)}});
    const auto changedAt = [&](const QByteArray &message) {
        QByteArray changed = message;
        if (!changed.isEmpty()) {
            const qsizetype at = (size > 0 ? data[0] * 131 + size : 0) % changed.size();
            changed[at] = char(changed[at] ^ (size > 1 ? data[1] | 1 : 1));
        }
        return changed;
    };
    for (const QByteArray &message : {bytes, bytes, changedAt(bytes), shaped, shaped, changedAt(shaped), shaped}) {
        bool expectedOk = false;
        const QVariant expected = decodeMessage(message, &expectedOk);
        bool keptOk = !expectedOk;
        const QVariant kept = decoder.decode(message, &keptOk);
        fuzzCheck(keptOk == expectedOk);
        fuzzCheck(!expectedOk || encodeMessage(kept) == encodeMessage(expected));
    }

    bool wholeCorrupt = false;
    bool piecesCorrupt = false;
    const std::vector<QByteArray> whole = framesOf(bytes, qMax<qsizetype>(1, bytes.size()), &wholeCorrupt);
    const std::vector<QByteArray> pieces = framesOf(bytes, 3, &piecesCorrupt);
    fuzzCheck(whole == pieces);
    fuzzCheck(wholeCorrupt == piecesCorrupt);
    for (const QByteArray &frame : whole)
        decodeMessage(frame);
    return 0;
}
