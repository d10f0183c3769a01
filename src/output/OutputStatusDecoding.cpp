/*
 * Reads the loosely typed values reported by the host into status and display records, and forms
 * command ids. Status maps are read leniently: a field of the wrong type does not raise here, and
 * decodeOutputStatus builds the next status on a copy of the current one. Replies to calls are
 * read strictly, with a SpeechError at the first malformed part, except that an absent reply
 * stands for a default.
 */
#include "output/OutputStatusDecoding.h"

#include "core/VariantValues.h"
#include "output/OutputWireValues.h"

bool isSnapshotRequestStatus(const QVariantMap &map)
{
    // The type is checked before the value because QVariant::toBool would also accept a number or
    // a string such as "true".
    const QVariant v = map.value(QStringLiteral("requestSnapshot"));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

PrompterOutputStatus decodeOutputStatus(const PrompterOutputStatus &current, const QVariantMap &map)
{
    // Each field has its own rule for a missing or mistyped value, so the blocks below are not
    // interchangeable.
    PrompterOutputStatus next = current;
    if (const auto mode = parseOutputMode(map.value(QStringLiteral("mode"))))
        next.mode = *mode;

    // Three cases: a string replaces the reason, an absent value clears it, and any other type
    // leaves the current one.
    const QVariant reason = map.value(QStringLiteral("reason"));
    if (reason.typeId() == QMetaType::QString)
        next.reason = reason.toString();
    else if (isAbsentValue(reason))
        next.reason.reset();

    // Assigned from every map, unlike the fields around it, so the current screen id is never
    // carried over.
    next.screenId = wireIntegral(map.value(QStringLiteral("screenId")));

    // Only a string replaces the preferred mode or display name; null does not clear them.
    const QVariant preferredMode = map.value(QStringLiteral("preferredMode"));
    if (preferredMode.typeId() == QMetaType::QString)
        next.preferredMode = preferredMode.toString();
    const QVariant displayName = map.value(QStringLiteral("preferredDisplayName"));
    if (displayName.typeId() == QMetaType::QString)
        next.preferredDisplayName = displayName.toString();

    // The desktops behaviour keeps the wire's key "spacesBehavior".
    if (map.contains(QStringLiteral("spacesBehavior")))
        next.desktopsBehavior = parseDesktopsBehavior(map.value(QStringLiteral("spacesBehavior")));
    return next;
}

QList<PrompterOutputDisplay> decodeOutputDisplays(const QVariant &reply)
{
    if (isAbsentValue(reply))
        return {};
    // An exact type test, since toList would also convert other types, such as a string list.
    if (reply.typeId() != QMetaType::QVariantList)
        throw SpeechError(QStringLiteral("Expected displays result to be a list"));
    // All or nothing: one bad entry raises and discards the displays read before it. Within an
    // entry, id, name and isBuiltIn are checked in that order, which decides the message raised.
    // Order and duplicates are kept as received.
    QList<PrompterOutputDisplay> displays;
    for (const QVariant &item : reply.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            throw SpeechError(QStringLiteral("Expected ") + QStringLiteral("display") + QStringLiteral(" to be a map"));
        const QVariantMap map = item.toMap();
        const auto id = wireIntegral(map.value(QStringLiteral("id")));
        if (!id)
            throw SpeechError(QStringLiteral("Missing or invalid id"));
        const QVariant name = map.value(QStringLiteral("name"));
        if (name.typeId() != QMetaType::QString)
            throw SpeechError(QStringLiteral("Missing or invalid name"));
        const QVariant builtIn = map.value(QStringLiteral("isBuiltIn"));
        if (builtIn.typeId() != QMetaType::Bool)
            throw SpeechError(QStringLiteral("Missing or invalid isBuiltIn"));
        displays.append({*id, name.toString(), builtIn.toBool()});
    }
    return displays;
}

QVariantMap decodeOutputStatusReply(const QVariant &reply)
{
    if (isAbsentValue(reply))
        return {{QStringLiteral("mode"), QStringLiteral("closed")},
                {QStringLiteral("preferredMode"), QStringLiteral("floating")}};
    if (reply.typeId() != QMetaType::QVariantMap)
        throw SpeechError(QStringLiteral("Expected ") + QStringLiteral("output status") +
                          QStringLiteral(" to be a map"));
    // Only the outer type is checked here; the values inside remain unchecked.
    return reply.toMap();
}

QString outputCommandId(const QString &seed, qint64 counter)
{
    // A seed of nothing but whitespace counts as empty. " out " with counter 7 gives "out-7".
    const QString trimmed = seed.trimmed();
    if (trimmed.isEmpty())
        throw SpeechError(QStringLiteral("Output command id factory returned an empty seed"));
    return trimmed + QLatin1Char('-') + QString::number(counter);
}
