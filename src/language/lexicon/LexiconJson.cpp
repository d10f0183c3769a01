/*
 * Carries an asset from its reader to a decoded JSON object, with each failing step returning
 * nothing and leaving its reason in the error text. The text form of single values lets loaders
 * accept entries that are not strings.
 */
#include "language/lexicon/LexiconJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <cmath>

std::optional<QByteArray> readAsset(const AssetReader &reader, const QString &assetKey, QString &error)
{
    // Calling an empty std::function would throw, so it is reported as an ordinary failure.
    if (!reader) {
        error = QStringLiteral("no asset reader");
        return std::nullopt;
    }
    AssetReadResult read = reader(assetKey);
    if (!read.bytes) {
        error = read.error.isEmpty() ? QStringLiteral("cannot read %1").arg(assetKey) : read.error;
        return std::nullopt;
    }
    // The explicit move is needed because a member of a local is not moved on return by itself.
    return std::move(read.bytes);
}

std::optional<QJsonObject> decodeJsonObject(const QByteArray &bytes, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        error = QStringLiteral("the top level is not an object");
        return std::nullopt;
    }
    return document.object();
}

QString jsonTextForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly and the cast fits in 64 bits. So 3.0
        // gives "3", while 0.5 and 1e16 take the shortest floating-point form.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    // An undefined value gives a null string.
    return QString();
}
