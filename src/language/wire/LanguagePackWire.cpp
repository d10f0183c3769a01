/*
 * Turns language packs and their lexicons into QVariantMap trees and back. encodeLanguagePackWire
 * picks an arm by the pack's exact type and writes a kind text, the cost configuration and, if the
 * pack has one, the lexicon; decodeLanguagePackWire reads the kind and builds the matching pack
 * type. Lexicon tables are sent as single byte arrays, but the decoders also take maps of entries:
 * they try tableFromWire first and copy entry by entry when it finds no byte array. The cost field
 * tables serve both directions, so the encoder and decoder use the same names for those fields.
 */
#include "language/wire/LanguagePackWire.h"

#include "language/ChineseLanguagePack.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/wire/WireValues.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Gives the class name for the encoder's error text. typeid on the reference yields the pack's
// dynamic type, so the message names the subclass and not the base.
QString typeNameOf(const AlignmentLanguagePack &pack)
{
    int status = 0;
    // The demangler returns a malloc'ed buffer, or null on failure, in which case the mangled name
    // is used. The buffer must go back through std::free, after fromLatin1 has copied it; freeing
    // null does nothing.
    char *demangled = abi::__cxa_demangle(typeid(pack).name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(pack).name());
    std::free(demangled);
    return name;
}

const QString kindKey = QStringLiteral("kind");
const QString costConfigKey = QStringLiteral("costConfig");
const QString lexiconKey = QStringLiteral("lexicon");
const QString kanjiReadingsKey = QStringLiteral("kanjiReadings");

// Pairs a wire key with a pointer to member, so one loop can write or read the fields of this
// type.
struct DoubleField {
    const char *key;
    double AlignmentCostConfig::*field;
};

struct BoolField {
    const char *key;
    bool AlignmentCostConfig::*field;
};

// A double added to AlignmentCostConfig needs a row here. Without one it is not sent, and the
// decoded configuration keeps the default without any error.
const DoubleField doubleFields[] = {
    {"exactMatchCost", &AlignmentCostConfig::exactMatchCost},
    {"homophoneOrthographyPenalty", &AlignmentCostConfig::homophoneOrthographyPenalty},
    {"numberAliasCost", &AlignmentCostConfig::numberAliasCost},
    {"nearSoundCost", &AlignmentCostConfig::nearSoundCost},
    {"nearSoundCombinedCost", &AlignmentCostConfig::nearSoundCombinedCost},
    {"unrelatedSubstitutionCost", &AlignmentCostConfig::unrelatedSubstitutionCost},
    {"defaultInsertionCost", &AlignmentCostConfig::defaultInsertionCost},
    {"baseSkipCost", &AlignmentCostConfig::baseSkipCost},
    {"stopwordBaseWeight", &AlignmentCostConfig::stopwordBaseWeight},
    {"minInformationWeight", &AlignmentCostConfig::minInformationWeight},
    {"tfDampingFactor", &AlignmentCostConfig::tfDampingFactor},
};

const BoolField boolFields[] = {
    {"enableTfWeighting", &AlignmentCostConfig::enableTfWeighting},
    {"enableConfusionCosts", &AlignmentCostConfig::enableConfusionCosts},
    {"enableHomophonePenalty", &AlignmentCostConfig::enableHomophonePenalty},
};

// A map without a version still yields a text, the one for no lexicon, so callers have no missing
// case to handle.
QString lexiconVersionFromWire(const QVariantMap &map)
{
    return wireOptionalText(map, QStringLiteral("version")).value_or(QString::fromLatin1(noneLexiconVersion));
}

// The text form of a list element, as the readings of a lexicon map hold them.
QString elementText(const QVariant &value)
{
    // A null element becomes the text "null" and is not dropped, so the readings keep their number
    // and positions.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits are enough to tell any two doubles apart. The 'g' format drops
    // trailing zeros, so 2.0 becomes "2", while 0.1 becomes "0.10000000000000001".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        return QString::number(number, 'g', 17);
    }
    return value.toString();
}

// The compact form of a lexicon table, as the app's own encoder writes it.
std::optional<LexiconTable> tableFromWire(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // A missing key or a value of another type is no error here: the empty result tells the caller
    // to try the map form.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QString error;
    std::optional<LexiconTable> table = LexiconTable::fromBytes(value.toByteArray(), &error);
    // Once the value is a byte array there is no way back to the map form, so a block that fails
    // to parse ends the decoding, with the table's own reason in the message.
    if (!table)
        throw WireTypeError(QStringLiteral("Wire value \"%1\" is not a lexicon table: %2").arg(key, error));
    return table;
}

// Accepts three forms in this order: a compact block, nothing at all (a missing or null value
// gives an empty table), and a map from words to lists of readings.
ReadingTable readingTableFromWire(const QVariantMap &map, const QString &key)
{
    if (auto table = tableFromWire(map, key))
        return ReadingTable(std::move(*table));
    JapaneseReadingMap readings;
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return ReadingTable();
    // Generic because QVariantHash and QVariantMap have different iterator types.
    const auto copyEntries = [&](const auto &entries) {
        readings.reserve(entries.size());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // An entry that does not hold a list is skipped, unlike in the English entries, where
            // a wrong value throws. From {"a": ["x", 1], "b": "y"} the result keeps "a" with the
            // readings "x" and "1" and leaves out "b".
            if (it.value().typeId() != QMetaType::QVariantList && it.value().typeId() != QMetaType::QStringList)
                continue;
            QStringList texts;
            for (const QVariant &element : wireAsList(it.value(), key))
                texts.append(elementText(element));
            readings.insert(it.key(), texts);
        }
    };
    // A hash is walked as it is, which saves building a sorted map first; every other type goes
    // through wireAsMap under this key.
    if (value.typeId() == QMetaType::QVariantHash)
        copyEntries(value.toHash());
    else
        copyEntries(wireAsMap(value, key));
    return ReadingTable(readings);
}

} // namespace

// Writes the listed fields even when they hold their defaults, so the receiver does not depend on
// its own defaults for them.
QVariantMap costConfigToWire(const AlignmentCostConfig &config)
{
    QVariantMap map;
    map.insert(QStringLiteral("version"), config.version);
    for (const DoubleField &field : doubleFields)
        map.insert(QString::fromLatin1(field.key), config.*field.field);
    for (const BoolField &field : boolFields)
        map.insert(QString::fromLatin1(field.key), config.*field.field);
    return map;
}

// Starts from a default configuration and overwrites only what the map supplies. A map holding
// just "baseSkipCost" changes that one field and leaves the version and the other costs at their
// defaults.
AlignmentCostConfig costConfigFromWire(const QVariantMap &map)
{
    AlignmentCostConfig config;
    if (const auto version = wireOptionalText(map, QStringLiteral("version")))
        config.version = *version;
    for (const DoubleField &field : doubleFields) {
        if (const auto value = wireOptionalDouble(map, QString::fromLatin1(field.key)))
            config.*field.field = *value;
    }
    for (const BoolField &field : boolFields) {
        if (const auto value = wireOptionalBool(map, QString::fromLatin1(field.key)))
            config.*field.field = *value;
    }
    return config;
}

// The tables cross in their compact form: the bytes are shared with the worker, not copied
// entry by entry. A map of entries is read too.
QVariantMap englishLexiconToWire(const EnglishLexicon &lexicon)
{
    QVariantMap map;
    map.insert(QStringLiteral("version"), lexicon.version());
    map.insert(QStringLiteral("entries"), lexicon.entries().bytes());
    return map;
}

// The version is read the same way for both forms; only the source of the entries differs.
EnglishLexicon englishLexiconFromWire(const QVariantMap &map)
{
    if (auto table = tableFromWire(map, QStringLiteral("entries")))
        return EnglishLexicon(lexiconVersionFromWire(map), PronunciationTable(std::move(*table)));
    EnglishPronunciationMap entries;
    const QVariant value = map.value(QStringLiteral("entries"));
    const auto copyEntries = [&entries](const auto &wireEntries) {
        entries.reserve(wireEntries.size());
        for (auto it = wireEntries.cbegin(); it != wireEntries.cend(); ++it) {
            // One value that is not a text rejects the whole lexicon, so a word is never dropped
            // unnoticed.
            if (it.value().typeId() != QMetaType::QString)
                throw WireTypeError(QStringLiteral("Wire value \"entries\" must map words to texts."));
            entries.insert(it.key(), it.value().toString());
        }
    };
    // There is no final else: a missing, null or otherwise typed "entries" leaves the map empty,
    // and the result is a lexicon with a version but no words.
    if (value.typeId() == QMetaType::QVariantHash)
        copyEntries(value.toHash());
    else if (value.typeId() == QMetaType::QVariantMap)
        copyEntries(value.toMap());
    return EnglishLexicon(lexiconVersionFromWire(map), entries);
}

QVariantMap japaneseLexiconToWire(const JapaneseLexicon &lexicon)
{
    QVariantMap map;
    map.insert(QStringLiteral("version"), lexicon.version());
    map.insert(QStringLiteral("words"), lexicon.words().bytes());
    map.insert(QStringLiteral("kanji"), lexicon.kanji().bytes());
    // The set of readings is a table whose keys have no values, so it crosses as the same kind of
    // block as the other two.
    map.insert(QStringLiteral("wordReadings"), lexicon.wordReadings().bytes());
    return map;
}

// "words" and "kanji" choose their form independently, so one may be a block and the other a map.
JapaneseLexicon japaneseLexiconFromWire(const QVariantMap &map)
{
    ReadingTable words = readingTableFromWire(map, QStringLiteral("words"));
    ReadingTable kanji = readingTableFromWire(map, QStringLiteral("kanji"));
    // The words' readings travel with compact words; from a map of words they are collected here.
    const bool compactWords = map.value(QStringLiteral("words")).typeId() == QMetaType::QByteArray;
    // A "wordReadings" block counts only beside compact words; next to a map of words it is
    // ignored. Compact words without that block are accepted too and take the constructor below,
    // which is given no set.
    if (auto readings = compactWords ? tableFromWire(map, QStringLiteral("wordReadings")) : std::nullopt)
        return JapaneseLexicon(lexiconVersionFromWire(map), std::move(words), std::move(kanji),
                               LexiconTextSet(std::move(*readings)));
    return JapaneseLexicon(lexiconVersionFromWire(map), std::move(words), std::move(kanji));
}

// One arm per pack kind, tested on the exact type (a subclass has no wire form of its own).
QVariantMap encodeLanguagePackWire(const AlignmentLanguagePack &pack)
{
    QVariantMap map;
    const QVariantMap costConfig = costConfigToWire(pack.costConfig());
    // The exact match makes the static_cast valid. It also sends a subclass on to the throw at the
    // end, where a dynamic_cast would accept it and lose whatever the subclass adds.
    if (typeid(pack) == typeid(JapaneseLanguagePack)) {
        const auto &japanese = static_cast<const JapaneseLanguagePack &>(pack);
        map.insert(kindKey, QStringLiteral("ja"));
        map.insert(costConfigKey, costConfig);
        // The key is left out when the pack has no lexicon. An empty lexicon is still written as a
        // map, so the decoder can tell the two apart.
        if (japanese.lexicon())
            map.insert(lexiconKey, japaneseLexiconToWire(*japanese.lexicon()));
        // Written even when empty, unlike the lexicon. Each key carries a single text, which is
        // what the decoder insists on.
        QVariantMap kanjiReadings;
        for (auto it = japanese.kanjiReadings().cbegin(); it != japanese.kanjiReadings().cend(); ++it)
            kanjiReadings.insert(it.key(), it.value());
        map.insert(kanjiReadingsKey, kanjiReadings);
        return map;
    }
    if (typeid(pack) == typeid(EnglishLanguagePack)) {
        const auto &english = static_cast<const EnglishLanguagePack &>(pack);
        map.insert(kindKey, QStringLiteral("en"));
        map.insert(costConfigKey, costConfig);
        if (english.lexicon())
            map.insert(lexiconKey, englishLexiconToWire(*english.lexicon()));
        return map;
    }
    if (typeid(pack) == typeid(ChineseLanguagePack)) {
        map.insert(kindKey, QStringLiteral("zh"));
        map.insert(costConfigKey, costConfig);
        return map;
    }
    // Reached by pack types that matched none of the exact tests above.
    throw WireArgumentError(
        QStringLiteral("Alignment cutover isolate does not have a wire codec for %1.").arg(typeNameOf(pack)));
}

std::shared_ptr<const AlignmentLanguagePack> decodeLanguagePackWire(const QVariant &value)
{
    // Tested before wireAsMap so that a payload that is no map, including a null one, fails as a
    // wrong argument and not as a wrong field inside the pack.
    if (value.typeId() != QMetaType::QVariantMap && value.typeId() != QMetaType::QVariantHash)
        throw WireArgumentError(QStringLiteral("Alignment language pack wire payload must be a map."));
    const QVariantMap map = wireAsMap(value, QStringLiteral("pack"));

    const QVariant configValue = map.value(costConfigKey);
    // A cost configuration that is missing or not a map gives the defaults without an error.
    const bool hasConfig =
        configValue.typeId() == QMetaType::QVariantMap || configValue.typeId() == QMetaType::QVariantHash;
    AlignmentCostConfig config =
        hasConfig ? costConfigFromWire(wireAsMap(configValue, costConfigKey)) : AlignmentCostConfig();

    const QVariant kind = map.value(kindKey);
    // This text also goes into the error at the end, where a missing kind appears as "null" and
    // not as an empty name.
    const QString kindText = (!kind.isValid() || kind.isNull()) ? QStringLiteral("null") : kind.toString();
    // Only a real text can name a kind. A byte array holding "zh" converts to the same text but
    // still ends at the throw below. Each arm returns, so the configuration is moved from at most
    // once.
    if (kind.typeId() == QMetaType::QString) {
        if (kindText == QLatin1String("zh"))
            return std::make_shared<ChineseLanguagePack>(std::move(config));
        if (kindText == QLatin1String("en")) {
            const QVariant lexiconValue = map.value(lexiconKey);
            std::optional<EnglishLexicon> lexicon;
            // Any value other than a map or hash means no lexicon, and the pack is built with an
            // empty optional.
            if (lexiconValue.typeId() == QMetaType::QVariantMap || lexiconValue.typeId() == QMetaType::QVariantHash)
                lexicon = englishLexiconFromWire(wireAsMap(lexiconValue, lexiconKey));
            return std::make_shared<EnglishLanguagePack>(std::move(config), std::move(lexicon));
        }
        if (kindText == QLatin1String("ja")) {
            const QVariant lexiconValue = map.value(lexiconKey);
            std::optional<JapaneseLexicon> lexicon;
            if (lexiconValue.typeId() == QMetaType::QVariantMap || lexiconValue.typeId() == QMetaType::QVariantHash)
                lexicon = japaneseLexiconFromWire(wireAsMap(lexiconValue, lexiconKey));
            JapaneseKanjiReadings kanjiReadings;
            const QVariant readingsValue = map.value(kanjiReadingsKey);
            // Missing or null readings leave the map empty. A present value is held to a stricter
            // rule than the lexicon above: one entry that is not a text throws.
            if (readingsValue.isValid() && !readingsValue.isNull()) {
                const QVariantMap wireReadings = wireAsMap(readingsValue, kanjiReadingsKey);
                for (auto it = wireReadings.cbegin(); it != wireReadings.cend(); ++it) {
                    if (it.value().typeId() != QMetaType::QString)
                        throw WireTypeError(QStringLiteral("Wire value \"kanjiReadings\" must map words to texts."));
                    kanjiReadings.insert(it.key(), it.value().toString());
                }
            }
            return std::make_shared<JapaneseLanguagePack>(std::move(config), std::move(kanjiReadings),
                                                          std::move(lexicon));
        }
    }
    // Both an unknown kind text and a kind that is not a text arrive here.
    throw WireArgumentError(QStringLiteral("Unknown alignment language pack wire kind: ") + kindText);
}
