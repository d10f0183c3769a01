/*
 * Decodes messages for the overlay and folds them into its display state. overlayMessageMap brings
 * a map, a hash or JSON text into one form, which overlayScriptText reads for the script and
 * applyOverlayStatus for the settings; overlayQuarterTurns then works on the resulting state.
 * Members are checked one by one, so a faulty one does not spoil the rest of its message.
 */
#include "output/overlay/OverlayPrompterState.h"

#include "core/VariantValues.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

namespace {

// QVariant would convert the string "true" or the number 1 to true; here both count as false.
bool isTrue(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// A number usable as a size or ratio: finite and above 0 (0 divides by zero, a negative size
// breaks layout).
std::optional<double> positiveNumber(const QVariant &value)
{
    if (!isNumberValue(value))
        return std::nullopt;
    const double number = value.toDouble();
    // The finite test also catches NaN, for which number <= 0 is false.
    if (!std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

// The top-level members of a JSON object text whose value is a number written with a fraction
// or an exponent. Qt's reader keeps whole reals such as 12.0 as integers; the overlay does not.
QSet<QString> realMembersOf(const QString &json)
{
    QSet<QString> reals;
    // Depth 1 is the inside of the outer object, the only level whose members count. For
    // {"a":12.0,"b":[1.5],"c":3} only a is collected.
    int depth = 0;
    QString lastKey;
    bool expectValue = false;
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = json.at(i);
        if (c == u'"') {
            const qsizetype start = i;
            // Skips to the closing quote. A backslash takes the next character with it, so an
            // escaped quote does not end the string, and braces or colons inside strings are not
            // seen as structure.
            for (++i; i < n && json.at(i) != u'"'; ++i) {
                if (json.at(i) == u'\\')
                    ++i;
            }
            if (depth == 1 && !expectValue) {
                // The key goes through the JSON reader inside a one-element array to resolve its
                // escapes, so that it equals the key in the parsed map.
                const QJsonDocument key =
                    QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json.mid(start, i - start + 1)).toUtf8());
                lastKey = key.array().at(0).toString();
            }
            expectValue = false;
        } else if (c == u'{' || c == u'[') {
            ++depth;
            expectValue = false;
        } else if (c == u'}' || c == u']') {
            --depth;
        } else if (c == u':') {
            expectValue = depth == 1;
        } else if (c == u',') {
            expectValue = false;
        } else if (expectValue && (c == u'-' || c.isDigit())) {
            qsizetype end = i;
            bool real = false;
            while (end < n && (json.at(end).isDigit() || QStringLiteral("+-.eE").contains(json.at(end)))) {
                real = real || json.at(end) == u'.' || json.at(end) == u'e' || json.at(end) == u'E';
                ++end;
            }
            if (real)
                reals.insert(lastKey);
            i = end - 1;
            expectValue = false;
        }
    }
    return reals;
}

void readIndex(const QVariantMap &message, const QString &key, qint64 &target)
{
    const QVariant value = message.value(key);
    if (isIntegerValue(value))
        target = value.toLongLong();
}

} // namespace

std::optional<QVariantMap> overlayMessageMap(const QVariant &message)
{
    if (message.typeId() == QMetaType::QVariantMap)
        return message.toMap();
    if (message.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = message.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    if (message.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QVariantMap map = document.object().toVariantMap();
    // Puts the doubles back, so that later type tests can tell 12.0 from 12. The scan relies on
    // valid JSON, which the parse above has established.
    for (const QString &key : realMembersOf(message.toString())) {
        if (map.contains(key))
            map.insert(key, map.value(key).toDouble());
    }
    return map;
}

// With the encoding base64, "SGk=" gives "Hi". When a decoding step fails the text is returned as
// it came, so plain text with a wrong label still shows. A text member that is no string gives an
// empty text.
QString overlayScriptText(const QVariantMap &message)
{
    const QVariant textValue = message.value(QStringLiteral("text"));
    const QString text = textValue.typeId() == QMetaType::QString ? textValue.toString() : QString();
    if (message.value(QStringLiteral("encoding")) != QVariant(QStringLiteral("base64")))
        return text;
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return text; // not Base64
    }
    // Without the abort flag Qt skips invalid characters and would make bytes out of ordinary
    // text.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return text;
    // Stateless makes an incomplete sequence at the end an error instead of holding it for a next
    // call. "/w==" is the single byte FF, which is not valid UTF-8, so it comes back unchanged.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(*bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

void applyOverlayStatus(OverlayPrompterState &state, const QVariantMap &message)
{
    // These two flags fall to false when missing, unlike the values below, which keep their last
    // state; a sender must repeat them in each message.
    state.isListening = isTrue(message.value(QStringLiteral("isListening")));
    state.highlightsActivated = isTrue(message.value(QStringLiteral("highlightsActivated")));
    if (const auto size = positiveNumber(message.value(QStringLiteral("fontSize"))))
        state.fontSize = *size;
    if (const auto height = positiveNumber(message.value(QStringLiteral("lineHeight"))))
        state.lineHeight = *height;
    readIndex(message, QStringLiteral("lockedCharIndex"), state.lockedCharIndex);
    readIndex(message, QStringLiteral("partialEndIndex"), state.partialEndIndex);
    readIndex(message, QStringLiteral("predictedCharIndex"), state.predictedCharIndex);
    const QVariant anchor = message.value(QStringLiteral("scrollAnchorIndex"));
    if (isIntegerValue(anchor))
        state.scrollAnchorIndex = anchor.toLongLong();
    const QVariant language = message.value(QStringLiteral("speechLanguage"));
    if (language.typeId() == QMetaType::QString && !language.toString().isEmpty())
        state.speechLanguage = language.toString();
    if (const auto ratio = positiveNumber(message.value(QStringLiteral("dpr"))))
        state.dpr = *ratio;
    const QVariant position = message.value(QStringLiteral("overlayPosition"));
    if (position.typeId() == QMetaType::QString) {
        const QString name = position.toString();
        if (name == QLatin1String("top") || name == QLatin1String("left") || name == QLatin1String("right"))
            state.overlayPosition = name;
    }
    const QVariant rotation = message.value(QStringLiteral("screenRotation"));
    if (isIntegerValue(rotation))
        state.screenRotation = int(rotation.toLongLong());
    const QVariant rotationRequired = message.value(QStringLiteral("requiresRotation"));
    if (rotationRequired.typeId() == QMetaType::Bool)
        state.requiresRotation = rotationRequired.toBool();
}

// Left normally gives 1 and right 3. The screen's own rotation swaps them in two cases: left at
// 270 gives 3, right at 90 gives 1. Any other position, or no required rotation, gives 0.
int overlayQuarterTurns(const OverlayPrompterState &state)
{
    if (!state.requiresRotation)
        return 0;
    if (state.overlayPosition == QLatin1String("left"))
        return state.screenRotation == 270 ? 3 : 1;
    if (state.overlayPosition == QLatin1String("right"))
        return state.screenRotation == 90 ? 1 : 3;
    return 0;
}
