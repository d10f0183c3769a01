/*
 * Turns the bytes of the Japanese dictionary asset into a lexicon and serves it through a provider
 * that loads once. The pool task reads the asset and hands it to the decoder, which tells the
 * compact form from JSON by its first bytes; the result, or the "none" lexicon on failure, is what
 * the accessors later share. The functions at the end choose what a language pack receives.
 */
#include "language/lexicon/JapaneseDictProvider.h"

#include "core/Log.h"
#include "language/lexicon/LexiconJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString japaneseDictTag()
{
    return QString::fromLatin1(JapaneseDictProvider::logTag);
}

// Readings as the packs take them: trimmed, non-empty, without annotated
// forms such as "ゆく(文)".
QStringList keptReadings(const QJsonArray &values)
{
    // The order of the array is kept. For example [" ゆく ", "ゆく(文)", ""] gives just "ゆく"; 0xFF08 is
    // the full-width opening parenthesis, checked beside the ASCII one.
    QStringList kept;
    kept.reserve(values.size());
    for (const QJsonValue &value : values) {
        // A value that is not a string is taken in its text form, so it does not fail the load.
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
    // A missing member leaves the output map empty and is no error.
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
        // Unlike a member of the wrong type, an entry that is not an array is passed over and the
        // rest still loads.
        if (!value.isArray())
            continue;
        QStringList readings = keptReadings(value.toArray());
        // This tests the filtered list, so a word whose readings were all dropped is treated like
        // one listed with []. Such a word reads as itself, while a kanji without readings is left
        // out.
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

std::optional<JapaneseLexicon> decodeJapaneseLexicon(const QByteArray &bytes, QString &error)
{
    const QString version = QString::fromLatin1(japaneseDictVersion);
    // The compact form carries no dictionary version, so both branches stamp the same constant.
    // The tables must come in the order compactJapaneseLexicon writes them: words, kanji, word
    // readings.
    if (looksLikeLexiconTables(bytes)) {
        const auto tables = unpackLexiconTables(bytes, 3, error);
        if (!tables)
            return std::nullopt;
        return JapaneseLexicon(version, ReadingTable(tables->at(0)), ReadingTable(tables->at(1)),
                               LexiconTextSet(tables->at(2)));
    }
    const std::optional<QJsonObject> root = decodeJsonObject(bytes, error);
    JapaneseReadingMap words;
    JapaneseReadingMap kanji;
    // The chain stops at the first step that fails, so the error tells of that step.
    if (root && readReadingMap(*root, QStringLiteral("words"), true, words, error) &&
        readReadingMap(*root, QStringLiteral("kanji"), false, kanji, error))
        return JapaneseLexicon(version, words, kanji);
    return std::nullopt;
}

QByteArray compactJapaneseLexicon(const JapaneseLexicon &lexicon)
{
    return packLexiconTables({lexicon.words(), lexicon.kanji(), lexicon.wordReadings()});
}

JapaneseDictProvider::JapaneseDictProvider(AssetReader reader) : m_reader(std::move(reader)) {}

QFuture<void> JapaneseDictProvider::loadJapaneseLexicon()
{
    // The task holds its own copy of the reader and does not capture the provider. Both outcomes
    // return a lexicon, which is how a failed load still ends as loaded.
    return m_load.start([reader = m_reader]() -> JapaneseLexicon {
        QString error;
        std::optional<JapaneseLexicon> lexicon;
        if (const auto bytes = readAsset(reader, QString::fromLatin1(assetKey), error))
            lexicon = decodeJapaneseLexicon(*bytes, error);
        if (lexicon) {
            logDebug(QStringLiteral("Loaded japanese lexicon: %1 words, %2 kanji")
                         .arg(lexicon->words().size())
                         .arg(lexicon->kanji().size()),
                     japaneseDictTag());
            return *lexicon;
        }
        logError(QStringLiteral("Failed to load japanese lexicon: ") + error, japaneseDictTag());
        return JapaneseLexicon::none();
    });
}

bool JapaneseDictProvider::isLoaded() const
{
    return m_load.isLoaded();
}

std::optional<ReadingTable> JapaneseDictProvider::words() const
{
    if (const auto lexicon = m_load.value())
        return lexicon->words();
    return std::nullopt;
}

std::optional<ReadingTable> JapaneseDictProvider::kanji() const
{
    if (const auto lexicon = m_load.value())
        return lexicon->kanji();
    return std::nullopt;
}

std::optional<JapaneseLexicon> JapaneseDictProvider::lexicon() const
{
    return m_load.value();
}

std::shared_ptr<JapaneseDictProvider> sharedJapaneseDictProvider()
{
    // The language runs this initialisation once even when several threads arrive together, so
    // they all get the same provider.
    static const auto provider = std::make_shared<JapaneseDictProvider>();
    return provider;
}

JapaneseLexicon japaneseLexiconFromDict(const JapaneseDictProvider &provider)
{
    const std::optional<JapaneseLexicon> lexicon = provider.lexicon();
    // An asset such as {} decodes well but holds nothing; replacing it with the "none" lexicon
    // also changes its version from the dictionary's to "none".
    if (!lexicon || japaneseLexiconIsEmpty(*lexicon))
        return JapaneseLexicon::none();
    return *lexicon;
}

std::optional<JapaneseLexicon> japaneseLexiconForPack(const JapaneseDictProvider &provider)
{
    JapaneseLexicon lexicon = japaneseLexiconFromDict(provider);
    // Not loaded yet, failed and empty all arrive here as the empty lexicon, so one test covers
    // the three.
    if (japaneseLexiconIsEmpty(lexicon))
        return std::nullopt;
    return lexicon;
}
