/*
 * Loads the English pronunciation dictionary through an asset reader and turns it into a
 * PronunciationTable, from which an EnglishLexicon is made. The data may be packed tables or a
 * JSON object, and decodeCmuDict chooses the decoder from the bytes themselves. A failed read or
 * decode is logged and yields an empty table, which englishLexiconFromDict answers with
 * EnglishLexicon::none().
 */
#include "language/lexicon/CmuDictProvider.h"

#include "core/Log.h"
#include "language/lexicon/LexiconJson.h"

#include <QJsonObject>

namespace {

const QString tag()
{
    return QString::fromLatin1(CmuDictProvider::logTag);
}

std::optional<PronunciationTable> decodePronunciations(const QJsonObject &root, QString &error)
{
    EnglishPronunciationMap words;
    words.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonValue value = it.value();
        // One value of the wrong type rejects the whole dictionary, so a partly decoded table is
        // not returned.
        if (!value.isString()) {
            error = QStringLiteral("the value of \"%1\" is not a string").arg(it.key());
            return std::nullopt;
        }
        words.insert(it.key(), value.toString());
    }
    return PronunciationTable(words);
}

} // namespace

std::optional<PronunciationTable> decodeCmuDict(const QByteArray &bytes, QString &error)
{
    // Once the bytes look packed, a failed unpacking is final; they are not tried as JSON.
    if (looksLikeLexiconTables(bytes)) {
        if (auto tables = unpackLexiconTables(bytes, 1, error))
            return PronunciationTable(tables->first());
        return std::nullopt;
    }
    if (const auto root = decodeJsonObject(bytes, error))
        return decodePronunciations(*root, error);
    return std::nullopt;
}

CmuDictProvider::CmuDictProvider(AssetReader reader) : m_reader(std::move(reader)) {}

QFuture<void> CmuDictProvider::loadCmuDict()
{
    // The task captures a copy of the reader and not `this`, so its body touches no member of the
    // provider.
    return m_load.start([reader = m_reader]() -> PronunciationTable {
        QString error;
        std::optional<PronunciationTable> words;
        if (const auto bytes = readAsset(reader, QString::fromLatin1(assetKey), error))
            words = decodeCmuDict(*bytes, error);
        if (words) {
            logDebug(QStringLiteral("Loaded cmudict with %1 words").arg(words->size()), tag());
            return *words;
        }
        logError(QStringLiteral("Failed to load cmudict: ") + error, tag());
        return PronunciationTable();
    });
}

bool CmuDictProvider::isLoaded() const
{
    return m_load.isLoaded();
}

std::optional<PronunciationTable> CmuDictProvider::words() const
{
    return m_load.value();
}

std::shared_ptr<CmuDictProvider> sharedCmuDictProvider()
{
    static const auto provider = std::make_shared<CmuDictProvider>();
    return provider;
}

EnglishLexicon englishLexiconFromDict(const CmuDictProvider &provider)
{
    const auto words = provider.words();
    if (!words || words->isEmpty())
        return EnglishLexicon::none();
    return EnglishLexicon(provider.version(), *words);
}

std::optional<EnglishLexicon> englishLexiconForPack(const CmuDictProvider &provider)
{
    // No value means the dictionary is not loaded yet, whereas EnglishLexicon::none() means
    // loading ended without words.
    if (!provider.isLoaded())
        return std::nullopt;
    return englishLexiconFromDict(provider);
}
