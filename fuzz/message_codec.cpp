// The channels' message codec and the decode worker's frames. Bytes that decode give a value
// that encodes and decodes to the same value; a decoder keeping a large text reads them as the
// codec does, also again when it hands out the text it kept; bytes fed to the frame reader in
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
    // Texts from 4 bytes on count as large here.
    MessageDecoder decoder(4);
    for (int round = 0; round < 2; ++round) {
        bool keptOk = !ok;
        const QVariant kept = decoder.decode(bytes, &keptOk);
        fuzzCheck(keptOk == ok);
        fuzzCheck(!ok || encodeMessage(kept) == encodeMessage(value));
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
