/*
 * Turns the maps received for the output window into snapshots and deltas, and applies deltas to
 * the current frame. FieldReader checks each field's type and range and throws
 * PrompterOutputResyncRequired when one does not fit, so a decode gives a complete record or none.
 * classifyOutputDelta tells whether a delta follows the frame, and applyOutputDelta makes the next
 * frame from it. Lists repeated from one snapshot to the next are recognised by their shared
 * storage and are not read again.
 */
#include "output/OutputSnapshotDecoder.h"

#include "core/VariantValues.h"
#include "output/OutputWireValues.h"

#include <algorithm>

namespace {
using Resync = PrompterOutputResyncRequired;

// A list read before and the numbers read from it. Holding the list keeps its items alive, so
// another list with the same items pointer is a copy of it.
struct ListMemo {
    QVariantList items;
    QList<qint64> values;
};

// Typed access to one argument map. A required field that is absent or of the wrong type throws
// "Missing or invalid"; an optional one gives nothing when absent but throws "Invalid" when
// present and unusable, so a bad value never turns into a default.
class FieldReader
{
public:
    explicit FieldReader(const QVariant &arguments)
    {
        if (arguments.typeId() != QMetaType::QVariantMap)
            throw Resync(QStringLiteral("Expected map arguments"));
        m_map = arguments.toMap();
    }

    QVariant raw(const char *key) const
    {
        const QVariant v = m_map.value(QLatin1String(key));
        // Whatever isAbsentValue accepts becomes an invalid QVariant, so the readers need only
        // test isValid or the type.
        return isAbsentValue(v) ? QVariant() : v;
    }
    bool has(const char *key) const { return raw(key).isValid(); }

    [[noreturn]] static void missing(const char *key)
    {
        throw Resync(QStringLiteral("Missing or invalid ") + QLatin1String(key));
    }
    [[noreturn]] static void invalid(const char *key) { throw Resync(QStringLiteral("Invalid ") + QLatin1String(key)); }

    QString string(const char *key) const
    {
        const QVariant v = raw(key);
        if (v.typeId() != QMetaType::QString)
            missing(key);
        return v.toString();
    }
    bool boolean(const char *key) const
    {
        const QVariant v = raw(key);
        // The type must match exactly, with no QVariant conversion: a number 1 or a string "true"
        // is refused.
        if (v.typeId() != QMetaType::Bool)
            missing(key);
        return v.toBool();
    }
    std::optional<bool> optionalBoolean(const char *key) const
    {
        const QVariant v = raw(key);
        if (!v.isValid())
            return std::nullopt;
        if (v.typeId() != QMetaType::Bool)
            invalid(key);
        return v.toBool();
    }
    qint64 integral(const char *key) const
    {
        const auto v = wireIntegral(raw(key));
        if (!v)
            missing(key);
        return *v;
    }
    std::optional<qint64> optionalIntegral(const char *key, qint64 low, qint64 high) const
    {
        const QVariant v = raw(key);
        if (!v.isValid())
            return std::nullopt;
        const auto n = wireIntegral(v);
        if (!n || *n < low || *n > high)
            invalid(key);
        return n;
    }
    double finite(const char *key, double low, double high) const
    {
        const auto v = wireFiniteNumber(raw(key));
        if (!v)
            missing(key);
        // Both ends are allowed and nothing is clamped: with 16 to 72, a font size of 72 passes
        // and 73 throws.
        if (*v < low || *v > high)
            invalid(key);
        return *v;
    }
    std::optional<double> optionalFinite(const char *key, double low, double high) const
    {
        const QVariant v = raw(key);
        if (!v.isValid())
            return std::nullopt;
        const auto n = wireFiniteNumber(v);
        if (!n || *n < low || *n > high)
            invalid(key);
        return n;
    }
    // The last list read into memo comes back (shared, as a channel's decoder hands out a repeated
    // list) with the numbers read from it then.
    QList<qint64> integralList(const char *key, ListMemo &memo) const
    {
        const QVariant v = raw(key);
        if (v.typeId() != QMetaType::QVariantList)
            missing(key);
        const QVariantList items = v.toList();
        // Equal pointer and size mean the same shared buffer. The memo's own reference keeps that
        // buffer from being freed and its address reused, and a writer elsewhere would detach to a
        // new one. Empty lists are left out, since they may have no buffer to tell them apart.
        if (!items.isEmpty() && items.constData() == memo.items.constData() && items.size() == memo.items.size())
            return memo.values;
        QList<qint64> result;
        result.reserve(items.size());
        for (const QVariant &item : items) {
            const auto n = wireIntegral(item);
            if (!n)
                throw Resync(QStringLiteral("Invalid %1 item: %2").arg(QLatin1String(key), wireValueText(item)));
            result.append(*n);
        }
        // Stored only after every item has passed, so a list with a bad item throws again when it
        // is repeated.
        memo = ListMemo{items, result};
        return result;
    }
    // textMirrorMode wins; without it mirrorMode is required, or else neither (nothing).
    std::optional<TextMirrorMode> mirror(bool required) const
    {
        const QVariant mode = raw("textMirrorMode");
        if (mode.isValid()) {
            const auto parsed = parseTextMirrorMode(mode);
            if (!parsed)
                invalid("textMirrorMode");
            return *parsed;
        }
        if (!required && !has("mirrorMode"))
            return std::nullopt;
        // With textMirrorMode absent, mirrorMode true gives horizontal and false gives off. When
        // required is true the result has a value or the call throws, which lets the snapshot
        // decoder dereference it directly.
        return boolean("mirrorMode") ? TextMirrorMode::horizontal : TextMirrorMode::off;
    }
    int version() const
    {
        // Both decoders call this before reading other fields, so a version mismatch is reported
        // ahead of any field that differs because of it.
        const qint64 v = integral("protocolVersion");
        if (v != prompterOutputProtocolVersion)
            throw Resync(QStringLiteral("Unsupported protocol version: ") + QString::number(v));
        return int(v);
    }

private:
    QVariantMap m_map;
};

} // namespace

// Sorts the breaks, limits them to the text and drops repeats and zeros: -1, 3, 3, 9, 20 with
// length 10 gives 3, 9, 10. The text length is not added when no break reaches it.
QList<qint64> normaliseParagraphBreaks(QList<qint64> breaks, qint64 textLength)
{
    // A snapshot repeating the breaks of the one before (the same shared list) for a text of the
    // same length gives the same result.
    struct Memo {
        QList<qint64> breaks;
        qint64 textLength = 0;
        QList<qint64> result;
    };
    thread_local Memo memo;
    if (!breaks.isEmpty() && breaks.constData() == memo.breaks.constData() && breaks.size() == memo.breaks.size() &&
        textLength == memo.textLength)
        return memo.result;
    // Taken before sorting, because the sort detaches breaks into a new buffer. The memo has to
    // hold the caller's buffer, or the pointer test above would not match next time.
    const QList<qint64> given = breaks;
    std::sort(breaks.begin(), breaks.end());
    QList<qint64> result;
    qint64 previous = 0;
    for (qint64 value : breaks) {
        // std::clamp needs its lower bound not above its upper one; the max keeps that true for a
        // negative length, which then yields no breaks.
        const qint64 clamped = std::clamp(value, previous, std::max(previous, textLength));
        if (clamped > previous) {
            result.append(clamped);
            previous = clamped;
        }
    }
    memo = Memo{given, textLength, result};
    return result;
}

PrompterOutputSnapshot decodeOutputSnapshot(const QVariant &arguments)
{
    const FieldReader r(arguments);
    PrompterOutputSnapshot s;
    s.protocolVersion = r.version();
    s.text = r.string("text");
    const qint64 length = s.text.size();
    // Positions outside the text are pulled in rather than refused: 120 in a text of 100 UTF-16
    // units becomes 100.
    const auto clampIndex = [length](qint64 i) { return std::clamp<qint64>(i, 0, length); };
    // One memo for each list field and thread; a single memo for both would be overwritten by the
    // other list within every snapshot.
    thread_local ListMemo breaksMemo;
    thread_local ListMemo spacingMemo;
    const QList<qint64> breaks = r.integralList("paragraphBreaks", breaksMemo);
    s.sequence = r.integral("sequence");
    s.sessionId = r.string("sessionId");
    s.title = r.string("title");
    s.isListening = r.boolean("isListening");
    s.highlightsActivated = r.boolean("highlightsActivated");
    s.fontSize = r.finite("fontSize", 16, 72);
    s.lineHeight = r.finite("lineHeight", 1, 3);
    s.textMirrorMode = *r.mirror(true);
    // Derived from the mode just read, so the two mirror fields agree even when the map carries a
    // different mirrorMode.
    s.mirrorMode = s.textMirrorMode != TextMirrorMode::off;
    s.speechLanguage = r.string("speechLanguage");
    s.themeName = r.string("themeName");
    s.backgroundColorArgb = r.integral("backgroundColorArgb");
    s.lockedCharIndex = clampIndex(r.integral("lockedCharIndex"));
    s.partialEndIndex = clampIndex(r.integral("partialEndIndex"));
    s.predictedCharIndex = clampIndex(r.integral("predictedCharIndex"));
    s.scrollAnchorIndex = clampIndex(r.integral("scrollAnchorIndex"));
    s.alwaysShowChrome = r.optionalBoolean("alwaysShowChrome").value_or(false);
    s.bodyPassthrough = r.optionalBoolean("bodyPassthrough").value_or(false);
    s.paragraphBreaks = normaliseParagraphBreaks(breaks, length);
    s.paragraphSpacing = r.integralList("paragraphSpacing", spacingMemo);
    // The range check comes before the cast, so only 0, 1 or 2 can become a policy; an absent
    // field counts as 1.
    s.paragraphSpacingPolicy =
        static_cast<ScriptParagraphSpacing>(r.optionalIntegral("paragraphSpacingPolicy", 0, 2).value_or(1));
    s.maxLineWidthPercent = int(r.optionalIntegral("maxLineWidthPercent", 50, 100).value_or(100));
    s.horizontalMargin = r.optionalFinite("horizontalMargin", 0, 160).value_or(24);
    s.readingBand = static_cast<PrompterReadingBandPosition>(r.optionalIntegral("readingBand", 0, 2).value_or(1));
    s.letterSpacing = r.optionalFinite("letterSpacing", 0, 2).value_or(0.5);
    // An absent value and "start" both keep the record's own default; a string other than "start"
    // or "center" throws.
    const QVariant align = r.raw("textAlign");
    if (align.isValid()) {
        if (align.typeId() != QMetaType::QString)
            FieldReader::invalid("textAlign");
        if (align.toString() == QLatin1String("center"))
            s.textAlign = PrompterTextAlign::center;
        else if (align.toString() != QLatin1String("start"))
            FieldReader::invalid("textAlign");
    }
    return s;
}

// Positions stay as received, because a delta carries no text to limit them by; applyOutputDelta
// clamps them to the frame's text. Font size, line height and mirror mode stay empty when absent,
// meaning no change.
PrompterOutputDelta decodeOutputDelta(const QVariant &arguments)
{
    const FieldReader r(arguments);
    PrompterOutputDelta d;
    d.protocolVersion = r.version();
    d.sequence = r.integral("sequence");
    d.sessionId = r.string("sessionId");
    d.isListening = r.boolean("isListening");
    d.lockedCharIndex = r.integral("lockedCharIndex");
    d.partialEndIndex = r.integral("partialEndIndex");
    d.predictedCharIndex = r.integral("predictedCharIndex");
    d.scrollAnchorIndex = r.integral("scrollAnchorIndex");
    d.fontSize = r.optionalFinite("fontSize", 16, 72);
    d.lineHeight = r.optionalFinite("lineHeight", 1, 3);
    d.textMirrorMode = r.mirror(false);
    return d;
}

PrompterOutputFrameState applyOutputDelta(const PrompterOutputFrameState &frame, const PrompterOutputDelta &delta)
{
    if (delta.protocolVersion != prompterOutputProtocolVersion)
        throw PrompterOutputResyncRequired(QStringLiteral("Unsupported protocol version: ") +
                                           QString::number(delta.protocolVersion));
    // Tested before the sequence, so a delta of another session throws even when its number is
    // old.
    if (delta.sessionId != frame.sessionId)
        throw PrompterOutputResyncRequired(QStringLiteral("Delta session does not match"));
    // A repeated or late delta gives the frame back unchanged. Gaps in the numbering are not
    // looked at here; classifyOutputDelta finds those.
    if (frame.sequence >= delta.sequence)
        return frame;
    // Works on a copy, so the caller's frame stays as it was, and text, paragraph data and other
    // fields a delta lacks carry over.
    PrompterOutputFrameState next = frame;
    const qint64 length = frame.text.size();
    const auto clampIndex = [length](qint64 i) { return std::clamp<qint64>(i, 0, length); };
    next.sequence = delta.sequence;
    next.isListening = delta.isListening;
    next.lockedCharIndex = clampIndex(delta.lockedCharIndex);
    next.partialEndIndex = clampIndex(delta.partialEndIndex);
    next.predictedCharIndex = clampIndex(delta.predictedCharIndex);
    next.scrollAnchorIndex = clampIndex(delta.scrollAnchorIndex);
    if (delta.fontSize)
        next.fontSize = *delta.fontSize;
    if (delta.lineHeight)
        next.lineHeight = *delta.lineHeight;
    // Both mirror fields change together, or neither does.
    if (delta.textMirrorMode) {
        next.textMirrorMode = *delta.textMirrorMode;
        next.mirrorMode = *delta.textMirrorMode != TextMirrorMode::off;
    }
    return next;
}

OutputDeltaOutcome classifyOutputDelta(const std::optional<PrompterOutputFrameState> &frame,
                                       const PrompterOutputDelta &delta)
{
    // Without a frame, or with one of another session, there is no text the delta could apply to,
    // and its sequence number cannot be compared.
    if (!frame || frame->sessionId != delta.sessionId)
        return OutputDeltaOutcome::requestSnapshot;
    if (delta.sequence <= frame->sequence)
        return OutputDeltaOutcome::ignore;
    // With the frame at 7, a delta numbered 7 or less is ignored, 8 is applied, and 9 asks for a
    // snapshot because 8 was missed.
    if (delta.sequence > frame->sequence + 1)
        return OutputDeltaOutcome::requestSnapshot;
    return OutputDeltaOutcome::apply;
}
