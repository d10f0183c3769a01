/*
 * Checks the wire forms in which a compiled script and a language pack are handed over. Most tests
 * encode a value, decode it and compare it with the original, often a second time after a trip
 * through JSON. Scripts also have a form that shares the lists themselves, and lexicons one that
 * carries a packed table. The remaining tests pin the errors: a wrong type, an unknown kind and a
 * bad pack payload each have their own exception class, and some missing or odd values fall back
 * to defaults instead.
 */
#include "language/ChineseLanguagePack.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/ScriptWire.h"
#include "language/wire/WireValues.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Encoded, sent through JSON (numbers become doubles) and decoded again.
QVariantMap jsonRoundTrip(const QVariantMap &map)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(map).toJson()).toVariant().toMap();
}

// Runs the same two steps as the actor tests, preprocessing and then compiling with the default
// Chinese pack, so the units and spans are real ones and not made by hand.
CompiledScript compileChinese(const QString &text)
{
    const ScriptContent content = textPreprocessorProvider().preprocessScriptText(text).content;
    return compileScriptForAlignment(content, ChineseLanguagePack::defaultPack());
}

template<typename Error>
QString errorText(const std::function<void()> &work)
{
    // Catches the named error class alone. Another exception escapes and fails the test, and no
    // exception at all gives a text that matches none of the expected messages.
    try {
        work();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(ScriptWireTest, CompiledScriptPartsSurviveEncodingThroughJson)
{
    // The text mixes a speaker label, a year, a bracketed stage note, a line break and a
    // percentage, to get varied units as well as structural spans.
    const CompiledScript script =
        compileChinese(QStringLiteral("主持人：大家好，欢迎来到2024年大会。\n（掌声）我们今天讨论3.5%的增长。"));
    // With empty lists the comparisons below would pass without having decoded anything.
    ASSERT_FALSE(script.units.isEmpty());
    ASSERT_FALSE(script.structuralSpans.isEmpty());

    for (const bool throughJson : {false, true}) {
        SCOPED_TRACE(throughJson ? "json" : "direct");
        // Lets one set of checks serve both ways: the map goes to the decoder as it is, or after
        // being written to JSON text and parsed.
        const auto pass = [&](const QVariantMap &map) { return throughJson ? jsonRoundTrip(map) : map; };
        QList<ScriptUnit> units;
        for (const ScriptUnit &unit : script.units)
            units.append(decodeScriptUnit(pass(encodeScriptUnit(unit))));
        EXPECT_EQ(units, script.units);
        QList<StructuralSpan> spans;
        for (const StructuralSpan &span : script.structuralSpans)
            spans.append(decodeStructuralSpan(pass(encodeStructuralSpan(span))));
        EXPECT_EQ(spans, script.structuralSpans);
        // Lines and speaker turns share one encoder but have a decoder each, so both are tried.
        for (const ScriptLineRange &range : script.lineRanges)
            EXPECT_EQ(decodeLineRange(pass(encodeUnitRange(range))), range);
        for (const SpeakerTurnRange &range : script.speakerTurnRanges)
            EXPECT_EQ(decodeSpeakerTurnRange(pass(encodeUnitRange(range))), range);
    }
}

TEST(ScriptWireTest, UnitsAndSpansCrossAsSharedListsOrAsMaps)
{
    const CompiledScript script = compileChinese(QStringLiteral("主持人：大家好。\n（掌声）我们今天讨论增长。"));
    ASSERT_FALSE(script.structuralSpans.isEmpty());
    // The app's own form: the lists themselves, not copied.
    const QList<ScriptUnit> units = scriptUnitsFromWire(sharedScriptUnits(script.units));
    // Equal contents would not be enough here. isSharedWith asks whether both lists still use the
    // same storage, which fails as soon as one of them has been copied or changed.
    EXPECT_TRUE(units.isSharedWith(script.units));
    EXPECT_TRUE(
        structuralSpansFromWire(sharedStructuralSpans(script.structuralSpans)).isSharedWith(script.structuralSpans));
    // The map form reads too; anything else is a type error.
    EXPECT_EQ(scriptUnitsFromWire(encodeScriptUnits(script.units)), script.units);
    EXPECT_EQ(structuralSpansFromWire(encodeStructuralSpans(script.structuralSpans)), script.structuralSpans);
    // Text is neither of the two accepted forms.
    EXPECT_THROW(scriptUnitsFromWire(QStringLiteral("units")), WireTypeError);
}

TEST(ScriptWireTest, TokensAndNumbersDecodeAsWritten)
{
    ScriptUnit unit;
    unit.index = 3;
    unit.source = QStringLiteral("测试");
    unit.start = 4;
    unit.end = 6;
    unit.weight = 0.75;
    // One reading made of two tokens. The second has no source text, and its key is then left out
    // of the map instead of being written as null.
    unit.alternatives = {{ReadingToken{QStringLiteral("ce"), AlignmentTokenKind::phonetic, QStringLiteral("测")},
                          ReadingToken{QStringLiteral("shi"), AlignmentTokenKind::phonetic, std::nullopt}}};
    QVariantMap map = encodeScriptUnit(unit);
    // A QMap returns its keys sorted, so the expected list is in alphabetical order, not in the
    // order of the fields.
    EXPECT_EQ(map.keys(), (QStringList{"alternatives", "end", "index", "source", "start", "weight"}));
    const QVariantMap secondToken = map["alternatives"].toList()[0].toList()[1].toMap();
    EXPECT_FALSE(secondToken.contains("sourceText"));

    // Changes the number types the way another sender or JSON might: 3.0 has to read as the index
    // 3, and the integer 1 as the weight 1.0.
    map["index"] = 3.0;
    map["weight"] = 1;
    map["start"] = -4.9; // truncation toward zero
    // Keys the decoder does not know are skipped, not treated as an error.
    map["unknownKey"] = QStringLiteral("ignored");
    const ScriptUnit decoded = decodeScriptUnit(map);
    EXPECT_EQ(decoded.index, 3);
    EXPECT_EQ(decoded.weight, 1.0);
    EXPECT_EQ(decoded.start, -4);
    EXPECT_EQ(decoded.alternatives[0][0].sourceText, QStringLiteral("测"));
    EXPECT_EQ(decoded.alternatives[0][1].sourceText, std::nullopt);
}

TEST(ScriptWireTest, WrongTypesAndUnknownKindsFailTheDecode)
{
    // A valid unit that each case below copies and spoils in one place, so the exception can be
    // traced to that place.
    const QVariantMap unit =
        encodeScriptUnit(ScriptUnit{0,
                                    QStringLiteral("a"),
                                    0,
                                    1,
                                    {{ReadingToken{QStringLiteral("a"), AlignmentTokenKind::text, std::nullopt}}},
                                    1.0});
    struct Case {
        const char *name;
        QString key;
        QVariant value;
    };
    // Infinity, not-a-number and values too large for the field have to be refused before
    // conversion, since C++ leaves an out-of-range conversion from double to integer undefined.
    // 3e9 is a whole number but lies above 2147483647, the largest 32-bit int.
    const double inf = std::numeric_limits<double>::infinity();
    // The inner lists are wrapped in QVariant(): clang reads QVariantList{QVariantList{x}} as a copy
    // of the inner list, GCC as a list holding it.
    const Case typeCases[] = {
        {"missing index", "index", QVariant()},
        {"text index", "index", QStringLiteral("3")},
        {"boolean start", "start", true},
        {"infinite end", "end", inf},
        {"not a number", "end", std::nan("")},
        {"beyond int", "end", 3e9},
        {"huge double", "index", 1e300},
        {"source number", "source", 5},
        {"weight text", "weight", QStringLiteral("1")},
        {"alternatives map", "alternatives", QVariantMap()},
        {"reading not a list", "alternatives", QVariantList{QStringLiteral("a")}},
        {"token not a map", "alternatives", QVariantList{QVariant(QVariantList{1})}},
        {"token value missing", "alternatives", QVariantList{QVariant(QVariantList{QVariantMap{{"kind", "text"}}})}},
        {"sourceText number", "alternatives",
         QVariantList{QVariant(QVariantList{QVariantMap{{"value", "a"}, {"kind", "text"}, {"sourceText", 1}}})}},
    };
    for (const Case &c : typeCases) {
        SCOPED_TRACE(c.name);
        QVariantMap map = unit;
        // A case without a valid value stands for a missing key, so the key is removed instead of
        // being set.
        if (c.value.isValid())
            map[c.key] = c.value;
        else
            map.remove(c.key);
        EXPECT_THROW(decodeScriptUnit(map), WireTypeError);
    }

    QVariantMap wordKind = unit;
    // The token has the right shape and types, but "word" is not a known kind. That is a state
    // error, kept apart from the type errors above.
    wordKind["alternatives"] = QVariantList{QVariant(QVariantList{QVariantMap{{"value", "a"}, {"kind", "word"}}})};
    EXPECT_THROW(decodeScriptUnit(wordKind), WireStateError);
    EXPECT_THROW(decodeStructuralSpan({{"start", 0}, {"end", 1}, {"kind", "note"}}), WireStateError);
    // Three keys do not make a line range; the decoder refuses it instead of filling in the rest.
    EXPECT_THROW(decodeLineRange({{"startUnit", 0}, {"endUnit", 1}, {"startChar", 0}}), WireTypeError);
}

TEST(LanguagePackWireTest, ChinesePackAndCostConfiguration)
{
    // Changes one text, one number and one flag, so a decoder that ignored the map and returned
    // the defaults would fail the comparison.
    AlignmentCostConfig config;
    config.version = QStringLiteral("test-config");
    config.baseSkipCost = 0.6;
    config.enableConfusionCosts = false;
    const ChineseLanguagePack pack(config);
    const QVariantMap map = encodeLanguagePackWire(pack);
    EXPECT_EQ(map.keys(), (QStringList{"costConfig", "kind"}));
    EXPECT_EQ(map["kind"].toString(), QStringLiteral("zh"));
    // Pins the number of settings on the wire. A setting added to the configuration changes this
    // count when it is encoded.
    EXPECT_EQ(map["costConfig"].toMap().size(), 15);

    for (const QVariantMap &wire : {map, jsonRoundTrip(map)}) {
        const auto decoded = decodeLanguagePackWire(wire);
        // The decoder returns a pointer to the base class, so the cast is what shows that the
        // right kind of pack was built.
        ASSERT_TRUE(dynamic_cast<const ChineseLanguagePack *>(decoded.get()));
        EXPECT_EQ(decoded->costConfig(), config);
    }

    // The kind alone is enough, and the costs then take their defaults.
    const auto bare = decodeLanguagePackWire(QVariantMap{{"kind", "zh"}});
    EXPECT_EQ(bare->costConfig(), AlignmentCostConfig());
    // A partial configuration works key by key: the one given is used and the others keep their
    // defaults.
    AlignmentCostConfig onlySkip;
    onlySkip.baseSkipCost = 0.5;
    EXPECT_EQ(costConfigFromWire({{"baseSkipCost", 0.5}}), onlySkip);
    EXPECT_THROW(costConfigFromWire({{"baseSkipCost", "0.5"}}), WireTypeError);
    EXPECT_THROW(costConfigFromWire({{"enableTfWeighting", 1}}), WireTypeError);
}

TEST(LanguagePackWireTest, PayloadAndKindErrors)
{
    struct Case {
        const char *name;
        QVariant value;
        QString message;
    };
    // A payload that is not a map and a map with an unusable kind have different messages. A
    // missing kind is reported as null.
    const Case cases[] = {
        {"list", QVariantList{QStringLiteral("zh")}, "Alignment language pack wire payload must be a map."},
        {"text", QStringLiteral("zh"), "Alignment language pack wire payload must be a map."},
        {"fr", QVariantMap{{"kind", "fr"}}, "Unknown alignment language pack wire kind: fr"},
        {"no kind", QVariantMap{{"costConfig", QVariantMap()}}, "Unknown alignment language pack wire kind: null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole text, so the wording of these messages is part of what the test
        // fixes.
        EXPECT_EQ(errorText<WireArgumentError>([&] { decodeLanguagePackWire(c.value); }), c.message);
    }

    // A pack type without an arm of its own has no wire form.
    class DerivedPack : public ChineseLanguagePack
    {
    };
    // Just the start of the message is compared; what follows it is left open.
    EXPECT_TRUE(errorText<WireArgumentError>([] {
                    encodeLanguagePackWire(DerivedPack());
                }).startsWith("Alignment cutover isolate does not have a wire codec for "));
}

TEST(LanguagePackWireTest, EnglishPackWithAndWithoutLexicon)
{
    const EnglishLanguagePack bare;
    const QVariantMap bareMap = encodeLanguagePackWire(bare);
    // A pack without a lexicon has no such key in its map. The decoded pack then has no lexicon at
    // all, which is not the same as having the "none" lexicon.
    EXPECT_EQ(bareMap.keys(), (QStringList{"costConfig", "kind"}));
    const auto bareDecoded = decodeLanguagePackWire(bareMap);
    const auto *bareEnglish = dynamic_cast<const EnglishLanguagePack *>(bareDecoded.get());
    ASSERT_TRUE(bareEnglish);
    EXPECT_FALSE(bareEnglish->lexicon().has_value());

    const EnglishLexicon lexicon(QStringLiteral("cmudict-test"),
                                 {{QStringLiteral("hello"), QStringLiteral("HH AH0 L OW1")}});
    const EnglishLanguagePack withLexicon({}, lexicon);
    const QVariantMap map = encodeLanguagePackWire(withLexicon);
    // The lexicon crosses as its table's bytes, shared rather than copied entry by entry.
    EXPECT_TRUE(map["lexicon"].toMap()["entries"].toByteArray().isSharedWith(lexicon.entries().bytes()));
    const auto decoded = decodeLanguagePackWire(map);
    const auto *english = dynamic_cast<const EnglishLanguagePack *>(decoded.get());
    ASSERT_TRUE(english);
    EXPECT_EQ(english->lexicon(), lexicon);
    EXPECT_EQ(english->lexiconVersion(), withLexicon.lexiconVersion());
    // Goes beyond comparing the stored data: the decoded pack has to produce the same key for a
    // word that is in the lexicon.
    EXPECT_EQ(english->tokenize(QStringLiteral("hello")).first().key, withLexicon.tokenize("hello").first().key);

    // A map of entries reads as well, also after a trip through JSON.
    const QVariantMap mapForm{{"version", "cmudict-test"}, {"entries", QVariantMap{{"hello", "HH AH0 L OW1"}}}};
    EXPECT_EQ(englishLexiconFromWire(jsonRoundTrip(mapForm)), lexicon);
    // An empty map gives the "none" lexicon, and entries that are plain text give an empty one.
    // Bytes are taken as a packed table, so a damaged table throws instead of being read as empty.
    EXPECT_EQ(englishLexiconFromWire({}), EnglishLexicon::none());
    EXPECT_EQ(englishLexiconFromWire({{"entries", QStringLiteral("nope")}}).entries().size(), 0);
    EXPECT_THROW(englishLexiconFromWire({{"entries", QByteArray("OLXT but cut short")}}), WireTypeError);
}

TEST(LanguagePackWireTest, JapanesePackCarriesKanjiReadingsAndLexicon)
{
    const JapaneseLanguagePack bare;
    const QVariantMap bareMap = encodeLanguagePackWire(bare);
    // The kanji readings are written even when the pack has none, unlike the lexicon, whose key
    // appears when there is one.
    EXPECT_EQ(bareMap.keys(), (QStringList{"costConfig", "kanjiReadings", "kind"}));
    const auto bareDecoded = decodeLanguagePackWire(bareMap);
    const auto *bareJapanese = dynamic_cast<const JapaneseLanguagePack *>(bareDecoded.get());
    ASSERT_TRUE(bareJapanese);
    EXPECT_FALSE(bareJapanese->lexicon().has_value());

    // Holds one word with its reading and one single kanji with its own, so both tables of the
    // lexicon have something to carry.
    const JapaneseLexicon lexicon(QStringLiteral("ja-test"), {{QStringLiteral("日本"), {QStringLiteral("にほん")}}},
                                  {{QStringLiteral("日"), {QStringLiteral("ひ")}}});
    // The extra reading is given to the pack itself and is not in the lexicon, so it has to cross
    // under its own key.
    const JapaneseLanguagePack pack({}, {{QStringLiteral("今日"), QStringLiteral("きょう")}}, lexicon);
    const QVariantMap map = encodeLanguagePackWire(pack);
    EXPECT_EQ(map.keys(), (QStringList{"costConfig", "kanjiReadings", "kind", "lexicon"}));
    const auto decoded = decodeLanguagePackWire(map);
    const auto *japanese = dynamic_cast<const JapaneseLanguagePack *>(decoded.get());
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->lexicon(), lexicon);
    EXPECT_EQ(japanese->kanjiReadings(), pack.kanjiReadings());
    EXPECT_EQ(japanese->lexiconVersion(), pack.lexiconVersion());
    // The tokenizer is built again on the receiving side. This checks that it was given the
    // readings of the decoded lexicon, which comparing the lexicons alone would not show.
    EXPECT_EQ(japanese->tokenizer().lexiconReadingSet(), lexicon.wordReadings());
    // A reading has to be text, so the number 1 is refused. In the next check a list stands where
    // a map is needed.
    EXPECT_THROW(decodeLanguagePackWire(QVariantMap{{"kind", "ja"}, {"kanjiReadings", QVariantMap{{"a", 1}}}}),
                 WireTypeError);
    EXPECT_THROW(decodeLanguagePackWire(QVariantMap{{"kind", "ja"}, {"kanjiReadings", QVariantList()}}), WireTypeError);
}

TEST(LanguagePackWireTest, JapaneseLexiconDropsNonListEntries)
{
    // Two readings for one word, so their order and number are checked as well.
    const JapaneseLexicon lexicon(QStringLiteral("ja-test"),
                                  {{QStringLiteral("日本"), {QStringLiteral("にほん"), QStringLiteral("にっぽん")}}},
                                  {{QStringLiteral("日"), {QStringLiteral("ひ")}}});
    EXPECT_EQ(japaneseLexiconFromWire(japaneseLexiconToWire(lexicon)), lexicon);
    // Maps of words and kanji read as well, also after a trip through JSON; the words' readings are
    // then collected from the words.
    const QVariantMap mapForm{{"version", "ja-test"},
                              {"words", QVariantMap{{"日本", QStringList{"にほん", "にっぽん"}}}},
                              {"kanji", QVariantMap{{"日", QStringList{"ひ"}}}}};
    const JapaneseLexicon fromMaps = japaneseLexiconFromWire(jsonRoundTrip(mapForm));
    EXPECT_EQ(fromMaps, lexicon);
    // Compared separately because this form carries no collected readings: they have to be
    // gathered again from the words, here にほん and にっぽん.
    EXPECT_EQ(fromMaps.wordReadings(), lexicon.wordReadings());

    // Inside a list the number 2 is turned into the text "2", while the word "b", whose value is
    // no list, is dropped without an error. The missing version reads as "none", and the missing
    // kanji as an empty table.
    const JapaneseLexicon read = japaneseLexiconFromWire(
        {{"words", QVariantMap{{"a", QVariantList{QStringLiteral("x"), 2}}, {"b", QStringLiteral("y")}}}});
    EXPECT_EQ(read.version(), QStringLiteral("none"));
    EXPECT_EQ(read.words().value("a"), (QStringList{"x", "2"}));
    EXPECT_FALSE(read.words().contains("b"));
    EXPECT_TRUE(read.kanji().isEmpty());
    // Leniency ends at the table itself: a list in place of the whole kanji map is a type error.
    EXPECT_THROW(japaneseLexiconFromWire({{"kanji", QVariantList()}}), WireTypeError);
}

TEST(LanguagePackWireTest, MalformedLexiconAssetGivesTheNoneLexiconOnTheWire)
{
    // The reader function stands in for the asset and returns JSON that parses but is an array,
    // not the object a dictionary needs.
    CmuDictProvider provider([](const QString &) {
        return AssetReadResult{QByteArray("[\"not an object\"]"), QString()};
    });
    // Loading runs in the background, so the result has to be awaited before the provider is asked
    // for its lexicon.
    provider.loadCmuDict().waitForFinished();
    const auto lexicon = englishLexiconForPack(provider);
    // A failed load still yields a lexicon, the "none" one, so the pack below does have a lexicon
    // to send.
    ASSERT_TRUE(lexicon.has_value());
    EXPECT_EQ(*lexicon, EnglishLexicon::none());

    const EnglishLanguagePack pack({}, lexicon);
    const auto decoded = decodeLanguagePackWire(encodeLanguagePackWire(pack));
    // The version "none" survives the trip, so the receiving side reports the same lexicon version
    // as the sender.
    EXPECT_EQ(decoded->lexiconVersion(), QStringLiteral("none"));
}

TEST(WireValuesTest, IntegerRangeIsCheckedBeforeTruncation)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    EXPECT_EQ(wireNumberToInteger(QVariant(9.99), "n", 0, 10), 9);
    // The fraction is cut off, so 10.5 still fits a limit of 10, while 11.0 does not.
    EXPECT_EQ(wireNumberToInteger(QVariant(10.5), "n", 0, 10), 10);
    EXPECT_THROW(wireNumberToInteger(QVariant(11.0), "n", 0, 10), WireTypeError);
    // 9.3e18 lies above the largest qint64, about 9.22e18. The check has to be made on the double,
    // before the value is converted.
    EXPECT_THROW(wireNumberToInteger(QVariant(9.3e18), "n", 0, max), WireTypeError);
    // One more than the largest qint64 still fits an unsigned number, but converted to signed it
    // would turn negative, so it has to be refused first.
    EXPECT_THROW(wireNumberToInteger(QVariant(quint64(max) + 1), "n", 0, max), WireTypeError);
    EXPECT_THROW(wireNumberToInteger(QVariant(-1), "n", 0, 10), WireTypeError);
}
