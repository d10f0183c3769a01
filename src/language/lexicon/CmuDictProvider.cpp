#include "language/lexicon/CmuDictProvider.h"

#include "core/Log.h"
#include "language/lexicon/LexiconJson.h"

#include <QJsonObject>

namespace {

const QString tag()
{
    return QString::fromLatin1(CmuDictProvider::logTag);
}

std::optional<EnglishPronunciationMap> decodePronunciations(const QJsonObject &root, QString &error)
{
    EnglishPronunciationMap words;
    words.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (!value.isString()) {
            error = QStringLiteral("the value of \"%1\" is not a string").arg(it.key());
            return std::nullopt;
        }
        words.insert(it.key(), value.toString());
    }
    return words;
}

} // namespace

CmuDictProvider::CmuDictProvider(AssetReader reader) : m_reader(std::move(reader)) {}

QFuture<void> CmuDictProvider::loadCmuDict()
{
    return m_load.start([reader = m_reader]() -> EnglishPronunciationMap {
        QString error;
        std::optional<EnglishPronunciationMap> words;
        if (const auto root = readJsonObjectAsset(reader, QString::fromLatin1(assetKey), error))
            words = decodePronunciations(*root, error);
        if (words) {
            logDebug(QStringLiteral("Loaded cmudict with %1 words").arg(words->size()), tag());
            return *words;
        }
        logError(QStringLiteral("Failed to load cmudict: ") + error, tag());
        return EnglishPronunciationMap();
    });
}

bool CmuDictProvider::isLoaded() const
{
    return m_load.isLoaded();
}

std::optional<EnglishPronunciationMap> CmuDictProvider::words() const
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
    // The map is never written after the load, so the share is a read-only copy.
    return EnglishLexicon(provider.version(), *words);
}

std::optional<EnglishLexicon> englishLexiconForPack(const CmuDictProvider &provider)
{
    if (!provider.isLoaded())
        return std::nullopt;
    return englishLexiconFromDict(provider);
}
