/*
 * Converts decision diagnostics to and from a QVariantMap through one shared field list.
 * visitFields walks the fields, and the visitor passed in decides what happens: Encoder writes
 * them, Decoder reads them, and a small lambda collects the key names. Operation counts form a
 * nested map with functions of their own. A value of the wrong type mostly ends decoding with
 * DiagnosticDecodeError, though flags and the counts map are read leniently.
 */
#include "alignment/DecisionDiagnostic.h"
#include "core/VariantValues.h"

#include <cmath>

namespace {

// Calls v(key, field) for every field, in key order.
template<typename D, typename V>
void visitFields(D &d, V &&v)
{
    // A field left out of this list is neither encoded, decoded nor named among the keys. Its
    // static type picks the visitor's overload, so a field of a new type needs one in both Encoder
    // and Decoder. Changing a key here changes it for writing and reading at once, and maps
    // written under the old key then decode to the field's default.
    v("triggerObservationId", d.triggerObservationId);
    v("evidenceObservationIds", d.evidenceObservationIds);
    v("estimateId", d.estimateId);
    v("checkpointId", d.checkpointId);
    v("ledgerRevision", d.ledgerRevision);
    v("viewportRevision", d.viewportRevision);
    v("manualInteractionRevision", d.manualInteractionRevision);
    v("durationMicros", d.durationMicros);
    v("bestCost", d.bestCost);
    v("runnerUpCost", d.runnerUpCost);
    v("evidenceMass", d.evidenceMass);
    v("operationCounts", d.operationCounts);
    v("pathLength", d.pathLength);
    v("windowStartUnitIndex", d.windowStartUnitIndex);
    v("windowEndUnitIndex", d.windowEndUnitIndex);
    v("truncated", d.truncated);
    v("candidateWindowCount", d.candidateWindowCount);
    v("seedCount", d.seedCount);
    v("lexiconVersion", d.lexiconVersion);
    v("sessionId", d.sessionId);
    v("scriptRevision", d.scriptRevision);
    v("alignmentEpoch", d.alignmentEpoch);
    v("configVersion", d.configVersion);
    v("accepted", d.accepted);
    v("commitReason", d.commitReason);
    v("stage", d.stage);
    v("elapsedMicros", d.elapsedMicros);
    v("budgetMicros", d.budgetMicros);
    v("windowUnits", d.windowUnits);
    v("observedTokens", d.observedTokens);
    v("hypothesisCount", d.hypothesisCount);
    v("completedCandidateWindows", d.completedCandidateWindows);
    v("queueDurationMicros", d.queueDurationMicros);
    v("accountingDurationMicros", d.accountingDurationMicros);
    v("trackingDurationMicros", d.trackingDurationMicros);
    v("reanchorDurationMicros", d.reanchorDurationMicros);
    v("roundTripDurationMicros", d.roundTripDurationMicros);
    v("committedUnitEnd", d.committedUnitEnd);
    v("trackingAnchorUnitIndex", d.trackingAnchorUnitIndex);
    v("endpointUnitIndex", d.endpointUnitIndex);
    v("requiredInformationMass", d.requiredInformationMass);
    v("hypothesisTokenCounts", d.hypothesisTokenCounts);
    v("alternateCount", d.alternateCount);
    v("alignmentStage", d.alignmentStage);
    v("reanchorTrigger", d.reanchorTrigger);
    v("initialTrackingCommitReason", d.initialTrackingCommitReason);
    v("searchStartUnitIndex", d.searchStartUnitIndex);
    v("bestQualityCost", d.bestQualityCost);
    v("rankingCost", d.rankingCost);
    v("runnerUpRankingCost", d.runnerUpRankingCost);
    v("selectedHypothesisKind", d.selectedHypothesisKind);
    v("selectedHypothesisRank", d.selectedHypothesisRank);
    v("continuityCheck", d.continuityCheck);
    v("continuityBlockedEndpointUnitIndex", d.continuityBlockedEndpointUnitIndex);
    v("continuityBlockedForwardGap", d.continuityBlockedForwardGap);
    v("continuityBlockedReadUnits", d.continuityBlockedReadUnits);
    v("continuityRequiredReadUnits", d.continuityRequiredReadUnits);
}

QVariantList intList(const QList<qint64> &values)
{
    // Produces a QVariantList, the one list type that readIntList accepts.
    QVariantList list;
    for (qint64 value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

// Any number, truncated towards zero; a non-finite or out-of-range double is refused.
qint64 readInt(const QString &key, const QVariant &value)
{
    if (!isNumberValue(value))
        throw DiagnosticDecodeError(key);
    // QVariant's own conversion rounds a double, so 2.7 would become 3; this branch yields 2.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const std::optional<qint64> truncated = truncatedToInt64(value.toDouble());
        if (!truncated)
            throw DiagnosticDecodeError(key);
        return *truncated;
    }
    return value.toLongLong();
}

double readDouble(const QString &key, const QVariant &value)
{
    if (!isNumberValue(value))
        throw DiagnosticDecodeError(key);
    return value.toDouble();
}

QList<qint64> readIntList(const QString &key, const QVariant &value)
{
    // There is no conversion from other list types. One bad element refuses the whole list, and
    // the error names the list's key, not the element.
    if (value.typeId() != QMetaType::QVariantList)
        throw DiagnosticDecodeError(key);
    QList<qint64> list;
    for (const QVariant &item : value.toList())
        list.append(readInt(key, item));
    return list;
}

// Empty optionals are left out of the map, while plain fields are written even when they hold
// zero, false or an empty list. The map is held by reference and must outlive the visit.
struct Encoder {
    QVariantMap &map;
    void operator()(const char *key, const std::optional<qint64> &v)
    {
        // The trigger id is written even when absent.
        if (v)
            map.insert(QString::fromLatin1(key), QVariant::fromValue(*v));
        else if (qstrcmp(key, "triggerObservationId") == 0)
            map.insert(QString::fromLatin1(key), QVariant::fromValue(nullptr));
    }
    void operator()(const char *key, const QList<qint64> &v) { map.insert(QString::fromLatin1(key), intList(v)); }
    void operator()(const char *key, qint64 v) { map.insert(QString::fromLatin1(key), QVariant::fromValue(v)); }
    void operator()(const char *key, double v) { map.insert(QString::fromLatin1(key), v); }
    void operator()(const char *key, bool v) { map.insert(QString::fromLatin1(key), v); }
    void operator()(const char *key, const AlignmentOperationCounts &v)
    {
        map.insert(QString::fromLatin1(key), encodeOperationCounts(v));
    }
    void operator()(const char *key, const std::optional<double> &v)
    {
        if (v)
            map.insert(QString::fromLatin1(key), *v);
    }
    void operator()(const char *key, const std::optional<QString> &v)
    {
        if (v)
            map.insert(QString::fromLatin1(key), *v);
    }
    // A list that is present but empty is still written, which keeps it distinct from an absent
    // one after decoding.
    void operator()(const char *key, const std::optional<QList<qint64>> &v)
    {
        if (v)
            map.insert(QString::fromLatin1(key), intList(*v));
    }
};

// A missing or null key leaves the field as it was, which is the diagnostic's default; only the
// bool overload assigns regardless. Fields are taken by non-const reference, so their types must
// match an overload exactly.
struct Decoder {
    const QVariantMap &map;
    // The value under key, or an invalid variant when absent or null.
    QVariant value(const char *key) const
    {
        // Folding null into invalid lets the null that Encoder writes for the trigger id read back
        // as an empty optional.
        const QVariant v = map.value(QString::fromLatin1(key));
        return v.isNull() ? QVariant() : v;
    }
    void operator()(const char *key, std::optional<qint64> &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readInt(QString::fromLatin1(key), v);
    }
    void operator()(const char *key, QList<qint64> &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readIntList(QString::fromLatin1(key), v);
    }
    void operator()(const char *key, qint64 &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readInt(QString::fromLatin1(key), v);
    }
    void operator()(const char *key, double &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readDouble(QString::fromLatin1(key), v);
    }
    void operator()(const char *key, bool &out)
    {
        const QVariant v = value(key);
        // Does not throw: a missing key or a value of another type, even the number 1, becomes
        // false.
        out = v.typeId() == QMetaType::Bool && v.toBool();
    }
    void operator()(const char *key, AlignmentOperationCounts &out)
    {
        const QVariant v = value(key);
        // Anything but a map leaves the counts at their defaults, but a wrong value inside the map
        // still throws.
        if (v.typeId() == QMetaType::QVariantMap)
            out = decodeOperationCounts(v.toMap());
    }
    void operator()(const char *key, std::optional<double> &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readDouble(QString::fromLatin1(key), v);
    }
    void operator()(const char *key, std::optional<QString> &out)
    {
        const QVariant v = value(key);
        if (!v.isValid())
            return;
        // Checked by type because toString would also turn a number into text, so 5 is refused and
        // not read as "5".
        if (v.typeId() != QMetaType::QString)
            throw DiagnosticDecodeError(QString::fromLatin1(key));
        out = v.toString();
    }
    void operator()(const char *key, std::optional<QList<qint64>> &out)
    {
        const QVariant v = value(key);
        if (v.isValid())
            out = readIntList(QString::fromLatin1(key), v);
    }
};

} // namespace

DiagnosticDecodeError::DiagnosticDecodeError(const QString &key)
    : std::runtime_error(
          QStringLiteral("diagnostic key \"%1\" holds a value of the wrong type.").arg(key).toStdString())
{
}

const QStringList &decisionDiagnosticKeys()
{
    // Built on the first call by visiting a default diagnostic, then kept for the rest of the
    // program, so the returned reference stays valid. The list also holds keys that an encoded map
    // may lack because their optionals are empty.
    static const QStringList keys = [] {
        QStringList list;
        AlignmentDecisionDiagnostic d;
        visitFields(d, [&list](const char *key, auto &) { list.append(QString::fromLatin1(key)); });
        return list;
    }();
    return keys;
}

QVariantMap encodeDecisionDiagnostic(const AlignmentDecisionDiagnostic &diagnostic)
{
    QVariantMap map;
    // The visiting order does not show in the result, as a QVariantMap sorts its entries by key.
    visitFields(diagnostic, Encoder{map});
    return map;
}

AlignmentDecisionDiagnostic decodeDecisionDiagnostic(const QVariantMap &map)
{
    // Starts from a default diagnostic and looks up only the known keys, so additional entries in
    // the map are ignored. When a field throws, no partly filled diagnostic is returned.
    AlignmentDecisionDiagnostic d;
    visitFields(d, Decoder{map});
    return d;
}

QVariantMap encodeOperationCounts(const AlignmentOperationCounts &counts)
{
    // All four counts are written, zeros included.
    return QVariantMap{{QStringLiteral("read"), QVariant::fromValue(counts.read)},
                       {QStringLiteral("insert"), QVariant::fromValue(counts.insert)},
                       {QStringLiteral("skip"), QVariant::fromValue(counts.skip)},
                       {QStringLiteral("replace"), QVariant::fromValue(counts.replace)}};
}

AlignmentOperationCounts decodeOperationCounts(const QVariantMap &map)
{
    AlignmentOperationCounts counts;
    // A missing or null count reads as 0. An error names the inner key, such as "read", and not
    // the key of the map that holds it.
    auto read = [&map](const char *key) {
        const QVariant v = map.value(QString::fromLatin1(key));
        return v.isNull() || !v.isValid() ? qint64(0) : readInt(QString::fromLatin1(key), v);
    };
    counts.read = read("read");
    counts.insert = read("insert");
    counts.skip = read("skip");
    counts.replace = read("replace");
    return counts;
}

AlignmentDecisionDiagnostic
withReplyDurations(const AlignmentDecisionDiagnostic &diagnostic, const std::optional<QString> &commitReason,
                   std::optional<qint64> queueDurationMicros, std::optional<qint64> accountingDurationMicros,
                   std::optional<qint64> roundTripDurationMicros, std::optional<bool> accepted)
{
    // Works on a copy, so the caller's diagnostic stays unchanged. An empty argument keeps the
    // value already there, which means that this function can set or replace a value but not clear
    // one.
    AlignmentDecisionDiagnostic copy = diagnostic;
    if (commitReason)
        copy.commitReason = commitReason;
    if (queueDurationMicros)
        copy.queueDurationMicros = queueDurationMicros;
    if (accountingDurationMicros)
        copy.accountingDurationMicros = accountingDurationMicros;
    if (roundTripDurationMicros)
        copy.roundTripDurationMicros = roundTripDurationMicros;
    if (accepted)
        copy.accepted = *accepted;
    return copy;
}

qint64 configVersionHash(const QString &version)
{
    // The steps of 32-bit FNV-1a, but over UTF-16 code units and not bytes. The multiplication
    // relies on unsigned wrap-around modulo 2^32, so a wider type would give other hashes. An
    // empty version yields the starting value.
    quint32 hash = 2166136261u;
    for (QChar c : version) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // Widening from unsigned keeps the result between 0 and 4294967295, so it is not negative.
    return qint64(hash);
}
