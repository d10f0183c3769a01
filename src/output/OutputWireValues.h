#pragma once
// Reading plain values of the output messages (a null is absent: isAbsentValue in
// core/VariantValues.h): an integral number is an integer or a finite whole double; a finite
// number is an integer or a finite double. Booleans are never numbers.
#include <QVariant>
#include <optional>

bool isWireInteger(const QVariant &value);
std::optional<qint64> wireIntegral(const QVariant &value);
std::optional<double> wireFiniteNumber(const QVariant &value);
QString wireValueText(const QVariant &value);
