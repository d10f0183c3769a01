/*
 * Turns QVariant values into compact JSON text by recursion. writeJsonObject writes the pairs in
 * list order and hands each value to writeJsonValue, which picks the form by the stored type and
 * goes back to writeJsonObject for a nested object. Reals end in formatJsonDouble, and keys and
 * texts in quoteJsonString. The functions share no state and report no errors: a value of a type
 * without a form of its own is written as its quoted toString().
 */
#include "settings/OrderedJson.h"

#include <charconv>
#include <cmath>

QString formatJsonDouble(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // The longest shortest-form double takes 24 characters, so 64 cannot run out and result.ec
    // needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // to_chars writes 32.0 as "32", which gets ".0"; 1.8 and 1e+30 already show that they are
    // reals and stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString quoteJsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString writeJsonValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return formatJsonDouble(value.toDouble());
    case QMetaType::QString:
        return quoteJsonString(value.toString());
    case QMetaType::QVariantList: {
        QString out = QStringLiteral("[");
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += writeJsonValue(list[i]);
        }
        return out + QLatin1Char(']');
    }
    default:
        break;
    }
    // The id of a type declared with Q_DECLARE_METATYPE is assigned at run time, so it cannot be a
    // case label above.
    if (value.canConvert<OrderedJsonObject>() && value.typeId() == qMetaTypeId<OrderedJsonObject>())
        return writeJsonObject(value.value<OrderedJsonObject>());
    return quoteJsonString(value.toString());
}

QString writeJsonObject(const OrderedJsonObject &object)
{
    QString out = QStringLiteral("{");
    bool first = true;
    // Duplicate keys are not merged, and an empty list gives "{}".
    for (const auto &[key, value] : object) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += quoteJsonString(key);
        out += QLatin1Char(':');
        out += writeJsonValue(value);
    }
    return out + QLatin1Char('}');
}
