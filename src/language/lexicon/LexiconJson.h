#pragma once
// JSON helpers shared by the dictionary loaders.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "language/lexicon/LexiconAssets.h"

// Reads the asset and decodes it; the top level must be an object. On failure
// returns nothing and says why in `error`.
std::optional<QJsonObject> readJsonObjectAsset(const AssetReader &reader, const QString &assetKey, QString &error);

// The text form of a JSON value: a string as it is, a number in its shortest
// form (integers without a fraction), true/false/null as words, arrays and
// objects as compact JSON.
QString jsonTextForm(const QJsonValue &value);
