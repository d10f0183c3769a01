/*
 * Copies an observation with a few fields replaced and converts it to and from JSON. Both writers
 * go through one ordered list of key and value pairs: the object form inserts them into a
 * QJsonObject, while the text form joins them by hand to keep their order. Reading runs the other
 * way through a small checking reader, which tests one key after another, stops at the first bad
 * one and keeps its message. Keys that are absent leave the struct's defaults in place, except for
 * "text", which has to be there.
 */
#include "speech/SpeechObservation.h"
#include "core/VariantValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

// An argument left out keeps the current value, so copyWith() without arguments gives an equal
// copy. An engaged but empty text does replace the old one.
SpeechObservation SpeechObservation::copyWith(const std::optional<QString> &newText, std::optional<bool> newIsFinal,
                                              const std::optional<LocalTimestamp> &newTimestamp) const
{
    SpeechObservation copy = *this;
    if (newText)
        copy.text = *newText;
    if (newIsFinal)
        copy.isFinal = *newIsFinal;
    if (newTimestamp)
        copy.timestamp = *newTimestamp;
    return copy;
}

// The order is a contract: orderedFields picks these keys by position, so inserting or moving an
// entry means renumbering the indices there as well. The list is built on the first call and the
// returned reference stays valid afterwards.
const QStringList &speechObservationJsonKeys()
{
    static const QStringList keys = {QStringLiteral("text"),
                                     QStringLiteral("isFinal"),
                                     QStringLiteral("timestamp"),
                                     QStringLiteral("confidence"),
                                     QStringLiteral("hasConfidence"),
                                     QStringLiteral("alternates"),
                                     QStringLiteral("recognizedPhrases"),
                                     QStringLiteral("speechActive"),
                                     QStringLiteral("hasSpeechActivitySignal"),
                                     QStringLiteral("usedIdleDecode"),
                                     QStringLiteral("decodeContextSamples"),
                                     QStringLiteral("observationOrigin"),
                                     QStringLiteral("source"),
                                     QStringLiteral("sampleRateHz"),
                                     QStringLiteral("audioWindowStartSample"),
                                     QStringLiteral("audioWindowEndSample"),
                                     QStringLiteral("emittedAtMonotonicMicros"),
                                     QStringLiteral("audioWindowEndMonotonicMicros"),
                                     QStringLiteral("decodeDurationMicros"),
                                     QStringLiteral("observationSequence"),
                                     QStringLiteral("decodeProfile"),
                                     QStringLiteral("decodeKind"),
                                     QStringLiteral("evidenceOnly"),
                                     QStringLiteral("streamId")};
    return keys;
}

namespace {

// Widens to 64 bits before building the JSON value, so int and qint64 fields share one path. An
// empty optional becomes an explicit null, which the reader accepts for these same keys.
template<typename T>
QJsonValue optionalInt(const std::optional<T> &value)
{
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Key and value pairs in the order of speechObservationJsonKeys.
QList<std::pair<QString, QJsonValue>> orderedFields(const SpeechObservation &o)
{
    // A list of pairs rather than a QJsonObject, since the object would sort the keys and lose the
    // order the text form needs.
    QList<std::pair<QString, QJsonValue>> fields;
    const QStringList &k = speechObservationJsonKeys();
    fields.append({k[0], o.text});
    fields.append({k[1], o.isFinal});
    fields.append({k[2], o.timestamp.toIsoString()});
    // JSON has no NaN or infinity, so such a confidence is written as null. Reading that null back
    // leaves the default 0.0, while hasConfidence travels separately and keeps its own value.
    fields.append({k[3], std::isfinite(o.confidence) ? QJsonValue(o.confidence) : QJsonValue(QJsonValue::Null)});
    fields.append({k[4], o.hasConfidence});
    fields.append({k[5], QJsonArray::fromStringList(o.alternates)});
    fields.append({k[6], QJsonArray::fromStringList(o.recognizedPhrases)});
    fields.append({k[7], o.speechActive});
    fields.append({k[8], o.hasSpeechActivitySignal});
    fields.append({k[9], o.usedIdleDecode});
    fields.append({k[10], QJsonValue(o.decodeContextSamples)});
    fields.append({k[11], enumName(o.observationOrigin)});
    fields.append({k[12], enumName(o.source)});
    fields.append({k[13], optionalInt(o.sampleRateHz)});
    fields.append({k[14], QJsonValue(o.audioWindowStartSample)});
    fields.append({k[15], QJsonValue(o.audioWindowEndSample)});
    fields.append({k[16], optionalInt(o.emittedAtMonotonicMicros)});
    fields.append({k[17], optionalInt(o.audioWindowEndMonotonicMicros)});
    fields.append({k[18], optionalInt(o.decodeDurationMicros)});
    fields.append({k[19], optionalInt(o.observationSequence)});
    fields.append({k[20], optionalText(o.decodeProfile)});
    fields.append({k[21], optionalText(o.decodeKind)});
    fields.append({k[22], o.evidenceOnly});
    // Unlike the other optional fields, which are written as null when empty, an empty streamId
    // leaves its key out. The result therefore has 23 or 24 entries.
    if (o.streamId)
        fields.append({k[23], QJsonValue(*o.streamId)});
    return fields;
}

// Serialises a single value, with Qt doing the escaping and number formatting. The array's
// brackets are then cut off: the text hello comes back as ["hello"], and dropping the first and
// last byte leaves "hello".
QByteArray valueText(const QJsonValue &value)
{
    // One-element array: QJsonDocument only writes arrays and objects.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Gives the shortest digits that read back as the same double, and marks whole numbers as
// decimals: 1 becomes "1.0", 0.85 stays as it is, and an exponent form such as 1e-07 gets no
// suffix. Expects a finite value; orderedFields has already turned the others into null.
QByteArray doubleText(double value)
{
    QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e') && !text.contains('E'))
        text += ".0";
    return text;
}

// Typed access to the keys of one JSON object. Each method returns false after recording an error,
// and otherwise true, also for an absent key. It holds the object by reference, so the object must
// outlive the reader.
struct Reader {
    const QJsonObject &json;
    QString error;

    bool fail(const QString &key, const char *what)
    {
        // The first error is kept; later ones do not overwrite it. The constant false lets a check
        // end with "return fail(...)".
        if (error.isEmpty())
            error = QStringLiteral("%1 %2").arg(key, QLatin1String(what));
        return false;
    }

    // Whole numbers only, within [min, max]; a double is checked before conversion.
    bool integer(const QString &key, qint64 min, qint64 max, std::optional<qint64> &out, bool nullable)
    {
        const QJsonValue value = json.value(key);
        // An absent key is accepted even when nullable is false and simply leaves out empty, so
        // the caller supplies the default. An explicit null is refused for such keys.
        if (value.isUndefined() || value.isNull()) {
            if (!nullable && value.isNull())
                return fail(key, "must not be null.");
            out.reset();
            return true;
        }
        if (!value.isDouble())
            return fail(key, "must be an integer.");
        // The variant tells whether Qt holds the number as a 64-bit integer. Taking that directly
        // keeps values above 2^53 exact, for example 9007199254740993, which a detour through
        // double would round.
        const QVariant variant = value.toVariant();
        qint64 result = 0;
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
            result = variant.toLongLong();
        } else {
            const double d = value.toDouble();
            // A fraction is refused rather than rounded: 16000.5 truncates to 16000, differs from
            // it and fails.
            if (std::trunc(d) != d)
                return fail(key, "must be an integer.");
            // A whole number too large for 64 bits (2^63, 1e300) is an integer out of range.
            const std::optional<qint64> whole = truncatedToInt64(d);
            if (!whole || double(*whole) != d)
                return fail(key, "is out of range.");
            result = *whole;
        }
        if (result < min || result > max)
            return fail(key, "is out of range.");
        out = result;
        return true;
    }

    // Absence keeps the value already in out, but an explicit null fails here, unlike in text,
    // textList and enumeration.
    bool boolean(const QString &key, bool &out)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined())
            return true;
        if (!value.isBool())
            return fail(key, "must be a boolean.");
        out = value.toBool();
        return true;
    }

    // Absent and null both give an empty optional, so a caller that requires the text has to test
    // for that itself.
    bool text(const QString &key, std::optional<QString> &out)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return true;
        }
        if (!value.isString())
            return fail(key, "must be a text.");
        out = value.toString();
        return true;
    }

    bool textList(const QString &key, QStringList &out)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isArray())
            return fail(key, "must be a list of texts.");
        // Collected in a local list first, so a wrong item halfway through leaves out as it was.
        QStringList list;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString())
                return fail(key, "must be a list of texts.");
            list.append(item.toString());
        }
        out = list;
        return true;
    }

    // Converts a name back to its enumeration value. Absent and null keep the default in out,
    // while an unrecognised name is an error and does not fall back to that default.
    template<typename E>
    bool enumeration(const QString &key, E &out)
    {
        const QJsonValue value = json.value(key);
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isString())
            return fail(key, "must be a value name.");
        const auto parsed = enumFromName<E>(value.toString());
        if (!parsed)
            return fail(key, "names no known value.");
        out = *parsed;
        return true;
    }
};

// Upper bound for fields with no limit of their own beyond the 64-bit type.
constexpr qint64 maxInt64 = std::numeric_limits<qint64>::max();

} // namespace

QJsonObject speechObservationToJson(const SpeechObservation &observation)
{
    QJsonObject json;
    for (const auto &[key, value] : orderedFields(observation))
        json.insert(key, value);
    return json;
}

// Assembles the object by hand because QJsonDocument would write the keys sorted. Keys pass
// through valueText too, which supplies their quotes.
QByteArray speechObservationToJsonText(const SpeechObservation &observation)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : orderedFields(observation)) {
        if (!first)
            out += ',';
        first = false;
        out += valueText(key);
        out += ':';
        // Qt writes a whole double without a decimal point, so a confidence of 1.0 would come out
        // as 1. A confidence that became null fails isDouble and takes the ordinary path.
        if (key == QLatin1String("confidence") && value.isDouble())
            out += doubleText(value.toDouble());
        else
            out += valueText(value);
    }
    out += '}';
    return out;
}

// Keys not looked up here are ignored. The error string is written only on failure, so a caller
// should go by the returned optional and not by whether the string changed.
std::optional<SpeechObservation> speechObservationFromJson(const QJsonObject &json, QString *error)
{
    SpeechObservation o;
    Reader r{json, {}};
    std::optional<QString> text;
    std::optional<QString> timestamp;
    std::optional<qint64> contextSamples, sampleRate, start, end;
    // Each check below is guarded by "ok &&", so nothing more is read after the first failure.
    // With several bad keys, the one reported is the earliest in this sequence.
    bool ok = true;

    ok = ok && r.text(QStringLiteral("text"), text);
    // Catches an absent text as well as a null one; an empty string passes.
    if (ok && !text)
        ok = r.fail(QStringLiteral("text"), "is required.");
    ok = ok && r.boolean(QStringLiteral("isFinal"), o.isFinal);
    ok = ok && r.text(QStringLiteral("timestamp"), timestamp);
    if (ok && timestamp) {
        const auto parsed = LocalTimestamp::fromIsoString(*timestamp);
        if (!parsed)
            ok = r.fail(QStringLiteral("timestamp"), "must be an ISO 8601 date-time.");
        else
            o.timestamp = *parsed;
    }
    // Handled inline since this is the one fractional field. Null is let through because the
    // writer uses it for a value that is not finite.
    if (ok) {
        const QJsonValue confidence = json.value(QStringLiteral("confidence"));
        if (!confidence.isUndefined() && !confidence.isNull()) {
            if (!confidence.isDouble() || !std::isfinite(confidence.toDouble()))
                ok = r.fail(QStringLiteral("confidence"), "must be a finite number.");
            else
                o.confidence = confidence.toDouble();
        }
    }
    ok = ok && r.boolean(QStringLiteral("hasConfidence"), o.hasConfidence);
    ok = ok && r.textList(QStringLiteral("alternates"), o.alternates);
    ok = ok && r.textList(QStringLiteral("recognizedPhrases"), o.recognizedPhrases);
    ok = ok && r.boolean(QStringLiteral("speechActive"), o.speechActive);
    ok = ok && r.boolean(QStringLiteral("hasSpeechActivitySignal"), o.hasSpeechActivitySignal);
    ok = ok && r.boolean(QStringLiteral("usedIdleDecode"), o.usedIdleDecode);
    // Read into a local optional because the struct's field is a plain integer; the default is
    // filled in once all checks have passed.
    ok = ok && r.integer(QStringLiteral("decodeContextSamples"), 0, maxInt64, contextSamples, false);
    ok = ok && r.enumeration(QStringLiteral("observationOrigin"), o.observationOrigin);
    ok = ok && r.enumeration(QStringLiteral("source"), o.source);
    // The upper limit is that of int, not of qint64, so the cast further down cannot cut the
    // value.
    ok = ok && r.integer(QStringLiteral("sampleRateHz"), 1, std::numeric_limits<int>::max(), sampleRate, true);
    // The lower bound is -1 because the writer puts out -1 for a window that is absent. A missing
    // key ends up as -1 too, while null is refused.
    ok = ok && r.integer(QStringLiteral("audioWindowStartSample"), -1, maxInt64, start, false);
    ok = ok && r.integer(QStringLiteral("audioWindowEndSample"), -1, maxInt64, end, false);
    ok = ok && r.integer(QStringLiteral("emittedAtMonotonicMicros"), 0, maxInt64, o.emittedAtMonotonicMicros, true);
    ok = ok &&
         r.integer(QStringLiteral("audioWindowEndMonotonicMicros"), 0, maxInt64, o.audioWindowEndMonotonicMicros, true);
    ok = ok && r.integer(QStringLiteral("decodeDurationMicros"), 0, maxInt64, o.decodeDurationMicros, true);
    ok = ok && r.integer(QStringLiteral("observationSequence"), 0, maxInt64, o.observationSequence, true);
    ok = ok && r.text(QStringLiteral("decodeProfile"), o.decodeProfile);
    ok = ok && r.text(QStringLiteral("decodeKind"), o.decodeKind);
    ok = ok && r.boolean(QStringLiteral("evidenceOnly"), o.evidenceOnly);
    ok = ok && r.integer(QStringLiteral("streamId"), 0, maxInt64, o.streamId, true);
    // The partly filled observation is dropped as a whole; the caller gets a complete one or none.
    if (!ok) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    // The dereference relies on the check for a required text above: without a text, ok would be
    // false and this point not reached.
    o.text = *text;
    o.decodeContextSamples = contextSamples.value_or(0);
    if (sampleRate)
        o.sampleRateHz = static_cast<int>(*sampleRate);
    o.audioWindowStartSample = start.value_or(-1);
    o.audioWindowEndSample = end.value_or(-1);
    return o;
}
