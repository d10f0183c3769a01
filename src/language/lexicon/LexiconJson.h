#pragma once
// JSON helpers shared by the dictionary loaders.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "language/lexicon/LexiconAssets.h"

// The asset's bytes; on failure nothing, and why in `error`.
std::optional<QByteArray> readAsset(const AssetReader &reader, const QString &assetKey, QString &error);

// Decodes JSON whose top level must be an object. On failure returns nothing
// and says why in `error`.
std::optional<QJsonObject> decodeJsonObject(const QByteArray &bytes, QString &error);

// The text form of a JSON value: a string as it is, a number in its shortest
// form (integers without a fraction), true/false/null as words, arrays and
// objects as compact JSON.
QString jsonTextForm(const QJsonValue &value);
