#pragma once
// A small JSON writer that keeps key order and writes reals the way the stored
// settings expect ("32.0", "1.8"), which QJsonDocument cannot promise.
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// Values are null (invalid QVariant), bool, qint64/int, double, QString,
// OrderedJsonObject or QVariantList.
using OrderedJsonObject = QList<std::pair<QString, QVariant>>;
Q_DECLARE_METATYPE(OrderedJsonObject)

// Shortest decimal that reads back to the same double, with ".0" when integral.
// Non-finite numbers have no JSON form and are written as null.
QString formatJsonDouble(double value);
QString quoteJsonString(const QString &text);
QString writeJsonValue(const QVariant &value);
// Compact JSON, no spaces, keys in list order.
QString writeJsonObject(const OrderedJsonObject &object);
