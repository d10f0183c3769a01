#include "language/lexicon/JapaneseDictProvider.h"

#include "core/Log.h"
#include "language/lexicon/LexiconJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString tag()
{
    return QString::fromLatin1(JapaneseDictProvider::logTag);
}

// Readings as the packs take them: trimmed, non-empty, without annotated
// forms such as "ゆく(文)".
QStringList keptReadings(const QJsonArray &values)
{
    QStringList kept;
    kept.reserve(values.size());
    for (const QJsonValue &value : values) {
        const QString reading = jsonTextForm(value).trimmed();
        if (reading.isEmpty() || reading.contains(QChar(0xFF08)) || reading.contains(QLatin1Char('(')))
            continue;
        kept.append(reading);
    }
    return kept;
}

// Reads one member of the top level; a member that is there but is not an
// object fails the whole load.
bool readReadingMap(const QJsonObject &root, const QString &member, bool wordFallsBackToItself, JapaneseReadingMap &out,
                    QString &error)
{
    const auto found = root.constFind(member);
    if (found == root.constEnd())
        return true;
    if (!found->isObject()) {
        error = QStringLiteral("\"%1\" is not an object").arg(member);
        return false;
    }
    const QJsonObject entries = found->toObject();
    out.reserve(entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (!value.isArray())
            continue;
        QStringList readings = keptReadings(value.toArray());
        if (readings.isEmpty()) {
            if (!wordFallsBackToItself)
                continue;
            readings.append(it.key());
        }
        out.insert(it.key(), readings);
    }
    return true;
}

} // namespace

JapaneseDictProvider::JapaneseDictProvider(AssetReader reader) : m_reader(std::move(reader)) {}

QFuture<void> JapaneseDictProvider::loadJapaneseLexicon()
{
    return m_load.start([reader = m_reader]() -> Maps {
        QString error;
        const std::optional<QJsonObject> root = readJsonObjectAsset(reader, QString::fromLatin1(assetKey), error);
        Maps maps;
        if (root && readReadingMap(*root, QStringLiteral("words"), true, maps.words, error) &&
            readReadingMap(*root, QStringLiteral("kanji"), false, maps.kanji, error)) {
            logDebug(QStringLiteral("Loaded japanese lexicon: %1 words, %2 kanji")
                         .arg(maps.words.size())
                         .arg(maps.kanji.size()),
                     tag());
            return maps;
        }
        logError(QStringLiteral("Failed to load japanese lexicon: ") + error, tag());
        return Maps();
    });
}

bool JapaneseDictProvider::isLoaded() const
{
    return m_load.isLoaded();
}

std::optional<JapaneseReadingMap> JapaneseDictProvider::words() const
{
    if (const auto maps = m_load.value())
        return maps->words;
    return std::nullopt;
}

std::optional<JapaneseReadingMap> JapaneseDictProvider::kanji() const
{
    if (const auto maps = m_load.value())
        return maps->kanji;
    return std::nullopt;
}

std::shared_ptr<JapaneseDictProvider> sharedJapaneseDictProvider()
{
    static const auto provider = std::make_shared<JapaneseDictProvider>();
    return provider;
}

JapaneseLexicon japaneseLexiconFromDict(const JapaneseDictProvider &provider)
{
    const auto words = provider.words();
    const auto kanji = provider.kanji();
    if (!words || !kanji || (words->isEmpty() && kanji->isEmpty()))
        return JapaneseLexicon::none();
    return JapaneseLexicon(provider.version(), *words, *kanji);
}

std::optional<JapaneseLexicon> japaneseLexiconForPack(const JapaneseDictProvider &provider)
{
    JapaneseLexicon lexicon = japaneseLexiconFromDict(provider);
    if (japaneseLexiconIsEmpty(lexicon))
        return std::nullopt;
    return lexicon;
}
