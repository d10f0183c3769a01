// The output window's decoders of what reaches it over the channels: input bytes are a message
// of the channels' codec. A map is laid over a well-formed snapshot (so one odd key at a time
// meets an otherwise valid message), or taken as it is when the first byte is odd. Decoding
// either accepts or asks for a new snapshot; an accepted snapshot and delta keep every index
// inside the text.
#include "core/AsyncSupport.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "driver/SnapshotMessage.h"
#include "output/OutputSnapshotDecoder.h"
#include "output/OutputStatusDecoding.h"

namespace {

void checkFrame(const PrompterOutputSnapshot &frame)
{
    const qint64 length = frame.text.size();
    for (const qint64 index : {frame.lockedCharIndex, frame.partialEndIndex, frame.predictedCharIndex})
        fuzzCheck(index >= 0 && index <= length);
    qint64 previous = 0;
    for (const qint64 offset : frame.paragraphBreaks) {
        fuzzCheck(offset > previous && offset <= length);
        previous = offset;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<SnapshotMessage> input = snapshotMessage(data, size);
    if (!input)
        return 0;
    const QVariant &message = input->message;
    const QVariant &arguments = input->arguments;

    std::optional<PrompterOutputFrameState> frame;
    try {
        frame = PrompterOutputFrameState(decodeOutputSnapshot(arguments));
        checkFrame(*frame);
    } catch (const PrompterOutputResyncRequired &) {
    }
    try {
        const PrompterOutputDelta delta = decodeOutputDelta(arguments);
        const PrompterOutputFrameState base =
            frame.value_or(PrompterOutputFrameState(decodeOutputSnapshot(wellFormedOutputSnapshot())));
        if (classifyOutputDelta(base, delta) == OutputDeltaOutcome::apply)
            checkFrame(applyOutputDelta(base, delta));
    } catch (const PrompterOutputResyncRequired &) {
    }

    if (message.typeId() == QMetaType::QVariantMap) {
        isSnapshotRequestStatus(message.toMap());
        try {
            decodeOutputStatus(PrompterOutputStatus(), message.toMap());
        } catch (const SpeechError &) {
        }
    }
    try {
        decodeOutputDisplays(message);
    } catch (const SpeechError &) {
    }
    try {
        decodeOutputStatusReply(message);
    } catch (const SpeechError &) {
    }
    return 0;
}
