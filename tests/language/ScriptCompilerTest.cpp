/*
 * Checks what a compiled script contains, when a compile is reused, and which hand-built units and
 * spans the validators reject. Script text goes through preprocess, and the content it returns is
 * compiled with a language pack. The validation tests skip that path and pass their own lists
 * straight to the validators. Stored compiles outlive a single call, so the order of compiles in
 * the cache test decides which ones are still kept.
 */
#include "language/ScriptCompiler.h"
#include "language/ChineseLanguagePack.h"
#include "language/CompiledScriptJson.h"
#include "language/LanguageArgumentError.h"
#include "language/TextPreprocessor.h"
#include "language/TextRules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

namespace {

ScriptContent preprocess(const QString &text)
{
    // The segmenter is declared first because the preprocessor is built from it. Local statics are
    // destroyed in reverse order, so it also outlives the preprocessor.
    static ChineseWordSegmenter segmenter;
    static TextPreprocessor preprocessor(segmenter);
    return preprocessor.preprocessScriptText(text).content;
}

// Another pack type over the same readings, standing in for a second language.
class OtherPack : public ChineseLanguagePack
{
public:
    QString typeName() const override { return QStringLiteral("JapaneseLanguagePack"); }
};

class NoMergePack : public ChineseLanguagePack
{
public:
    bool mergesWords() const override { return false; }
};

ScriptUnit validUnit(const QString &text, int index, int start, int end)
{
    return ScriptUnit{index,
                      text.mid(start, end - start),
                      start,
                      end,
                      {{ReadingToken{QStringLiteral("k"), AlignmentTokenKind::text, std::nullopt}}},
                      1.0};
}

// An empty result means that body threw nothing, so comparing with a non-empty message also proves
// the throw. name and value are written only after a throw, and other exception types pass through
// to GoogleTest.
template<typename Body>
QString argumentErrorOf(Body body, QString *name = nullptr, QString *value = nullptr)
{
    try {
        body();
    } catch (const LanguageArgumentError &error) {
        if (name)
            *name = error.name();
        if (value)
            *value = error.invalidValue();
        return error.message();
    }
    return QString();
}

const QString unitsMessage = QStringLiteral(
    "compiled units must be ordered, project to source text, and use bounded non-empty reading alternatives.");
const QString spansMessage =
    QStringLiteral("structural spans must be ordered, bounded, non-empty, and disjoint from readable units.");

} // namespace

TEST(ScriptCompilerTest, KeepsOnlyTheLastFewCompiles)
{
    const ScriptContent content = preprocess(QStringLiteral("缓存测试：同一段文字 cache twice"));
    const ChineseLanguagePack &zh = ChineseLanguagePack::defaultPack();
    const CompiledScript first = compileScriptForAlignment(content, zh);
    const CompiledScript second = compileScriptForAlignment(content, zh);
    EXPECT_EQ(first.readingIndex.get(), second.readingIndex.get());

    // OtherPack differs from the default pack only in typeName, so the type name must help to
    // identify a stored compile.
    const CompiledScript other = compileScriptForAlignment(content, OtherPack());
    EXPECT_NE(other.readingIndex.get(), first.readingIndex.get());

    // Many edited versions: the cache stays small and the oldest version is compiled afresh.
    for (int version = 0; version < 20; ++version)
        compileScriptForAlignment(preprocess(QStringLiteral("版本 %1 的文字").arg(version)), zh);
    EXPECT_EQ(compileCacheSize(), 4);
    // Newer versions have pushed out the entry for content. first still holds its index, so the
    // fresh one cannot get the same address and the pointer comparison means something.
    const CompiledScript again = compileScriptForAlignment(content, zh);
    EXPECT_NE(again.readingIndex.get(), first.readingIndex.get());
    EXPECT_EQ(again.units.size(), first.units.size());

    // Long scripts: only the newest stays once two would pass the text budget.
    const QString longText = QStringLiteral("很长的文字。").repeated(5200); // 31,200 characters
    // The two texts have 31,200 and 31,201 characters, 62,401 together, so storing the second
    // pushes out the first as well as the short entries.
    compileScriptForAlignment(preprocess(longText), zh);
    compileScriptForAlignment(preprocess(longText + QStringLiteral("改")), zh);
    EXPECT_EQ(compileCacheSize(), 1);

    // A script longer than the whole budget is not kept: closing it frees its compile, and the
    // kept one stays.
    const ScriptContent tooLong = preprocess(longText.repeated(2));
    // This text has 62,400 characters. Both results stay alive while their indexes are compared,
    // so two separate compiles cannot share an address.
    const CompiledScript once = compileScriptForAlignment(tooLong, zh);
    const CompiledScript twice = compileScriptForAlignment(tooLong, zh);
    EXPECT_NE(once.readingIndex.get(), twice.readingIndex.get());
    EXPECT_EQ(once.units.size(), twice.units.size());
    EXPECT_EQ(compileCacheSize(), 1);

    // NoMergePack inherits typeName, so mergesWords is what has to tell these two keys apart.
    EXPECT_NE(compileKey(content.rawText, zh), compileKey(content.rawText, NoMergePack()));
    EXPECT_TRUE(compileKey(content.rawText, zh).endsWith(":fb029-v3"));
}

TEST(ScriptCompilerTest, EmptyAndUnreadableScripts)
{
    // The second text holds only a stage direction and punctuation, so no unit remains. The
    // reading index still exists, though empty, and one speaker turn is still reported.
    for (const QString &text : {QString(), QStringLiteral("（掌声）！？")}) {
        const CompiledScript script = compileScriptForAlignment(preprocess(text), ChineseLanguagePack::defaultPack());
        EXPECT_TRUE(script.units.isEmpty());
        EXPECT_TRUE(script.readingIndex->unitsByValue.isEmpty());
        EXPECT_EQ(script.speakerTurnRanges.size(), 1);
    }
}

TEST(ScriptCompilerTest, GoldenChineseScript)
{
    const QString dir = QStringLiteral(LANGUAGE_FIXTURE_DIR "/");
    QFile scriptFile(dir + "zh_golden_script.txt");
    QFile expectedFile(dir + "zh_golden_script.expected.json");
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const ScriptContent content = preprocess(QString::fromUtf8(scriptFile.readAll()));
    const QJsonObject actual =
        compiledScriptToJson(compileScriptForAlignment(content, ChineseLanguagePack::defaultPack()));
    const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();
    // A difference in the preprocessed text would shift the unit offsets, so it is reported before
    // the units are compared.
    EXPECT_EQ(expected.value("displayText").toString(), content.rawText);
    const QJsonArray actualUnits = actual.value("units").toArray();
    const QJsonArray expectedUnits = expected.value("units").toArray();
    // The sizes must match before one index reads both arrays. Comparing unit by unit lets a
    // failure print its position and its JSON.
    ASSERT_EQ(actualUnits.size(), expectedUnits.size());
    for (qsizetype i = 0; i < actualUnits.size(); ++i)
        EXPECT_EQ(actualUnits.at(i), expectedUnits.at(i))
            << i << ": " << QJsonDocument(actualUnits.at(i).toObject()).toJson(QJsonDocument::Compact).toStdString();
    for (const char *field : {"structuralSpans", "lineRanges", "speakerTurnRanges"})
        EXPECT_EQ(actual.value(field), expected.value(field)) << field;
}

TEST(ScriptCompilerTest, ValidateCompiledUnits)
{
    const QString text = QStringLiteral("ab cd 😀");
    const QList<ScriptUnit> good{validUnit(text, 0, 0, 2), validUnit(text, 1, 3, 5), validUnit(text, 2, 6, 8)};
    EXPECT_NO_THROW(validateCompiledUnits(text, good));

    QList<QList<ScriptUnit>> bad;
    // Each case changes one unit in a copy of good. The copy shares its data until the write
    // through units[unit] detaches it, so good stays valid for the next case.
    auto withChange = [&](int unit, auto change) {
        QList<ScriptUnit> units = good;
        change(units[unit]);
        bad.append(units);
    };
    // The text has cd at 3 to 5, so cx no longer matches it. The next case breaks the rule that
    // index equals the position in the list.
    withChange(1, [](ScriptUnit &u) { u.source = QStringLiteral("cx"); });
    withChange(1, [](ScriptUnit &u) { u.index = 2; });
    // Eleven alternatives are too many, and so are 17 tokens in one reading. The following cases
    // leave a reading, a token value or the list of alternatives empty.
    withChange(1, [](ScriptUnit &u) { u.alternatives = QList<Reading>(11, u.alternatives.first()); });
    withChange(1, [](ScriptUnit &u) { u.alternatives = {Reading(17, u.alternatives.first().first())}; });
    withChange(1, [](ScriptUnit &u) { u.alternatives.append(Reading{}); });
    withChange(1, [](ScriptUnit &u) { u.alternatives.first().first().value.clear(); });
    withChange(1, [](ScriptUnit &u) { u.alternatives.clear(); });
    // The emoji spans 6 to 8, so an end of 7 splits its surrogate pair. validUnit cuts the source
    // to match, which leaves the split as the one broken rule.
    withChange(2, [&](ScriptUnit &u) { u = validUnit(text, 2, 6, 7); });
    // Unit 1 now starts at 1, inside unit 0, which ends at 2.
    withChange(1, [&](ScriptUnit &u) { u = validUnit(text, 1, 1, 5); });
    withChange(2, [](ScriptUnit &u) { u.weight = 0.0; });
    for (const QList<ScriptUnit> &units : bad) {
        QString name;
        QString value;
        EXPECT_EQ(argumentErrorOf([&] { validateCompiledUnits(text, units); }, &name, &value), unitsMessage);
        EXPECT_EQ(name, "units");
        EXPECT_TRUE(value.startsWith("ScriptUnit(")) << value.toStdString();
    }
}

TEST(ScriptCompilerTest, ValidateStructuralSpans)
{
    const QString text = QStringLiteral("ab, 😀 cd");
    const QList<ScriptUnit> units{validUnit(text, 0, 0, 2), validUnit(text, 1, 7, 9)};
    const QList<StructuralSpan> good{{2, 3, StructuralSpanKind::punctuation},
                                     {3, 4, StructuralSpanKind::whitespace},
                                     {4, 6, StructuralSpanKind::punctuation},
                                     {6, 7, StructuralSpanKind::whitespace}};
    EXPECT_NO_THROW(validateStructuralSpans(text, units, good));
    // In order: an empty span, two spans that overlap at 3, one covering the b of unit 0, one
    // reaching unit 1 at 7, one splitting the emoji at 5, and one running past the text end at 9.
    const QList<QList<StructuralSpan>> bad{
        {{3, 3, StructuralSpanKind::whitespace}},
        {{2, 4, StructuralSpanKind::punctuation}, {3, 4, StructuralSpanKind::whitespace}},
        {{1, 3, StructuralSpanKind::punctuation}},
        {{6, 8, StructuralSpanKind::whitespace}},
        {{4, 5, StructuralSpanKind::punctuation}},
        {{9, 10, StructuralSpanKind::punctuation}},
    };
    for (const QList<StructuralSpan> &spans : bad) {
        QString name;
        QString value;
        EXPECT_EQ(argumentErrorOf([&] { validateStructuralSpans(text, units, spans); }, &name, &value), spansMessage);
        EXPECT_EQ(name, "structuralSpans");
        EXPECT_TRUE(value.startsWith("StructuralSpan(")) << value.toStdString();
    }
    EXPECT_TRUE(isCodePointBoundary(text, 0));
    EXPECT_TRUE(isCodePointBoundary(text, text.size()));
    EXPECT_FALSE(isCodePointBoundary(text, 5));
}

TEST(ScriptCompilerTest, MisconfiguredClampStopsTheCompile)
{
    AlignmentCostConfig config;
    config.minInformationWeight = 0.5;
    // The pack is built outside argumentErrorOf, so its constructor must accept this config and
    // the error must come from the compile.
    const ChineseLanguagePack pack(config);
    const ScriptContent content = preprocess(QStringLiteral("我的猫"));
    QString name;
    EXPECT_FALSE(argumentErrorOf([&] { compileScriptForAlignment(content, pack); }, &name).isEmpty());
    EXPECT_EQ(name, "minInformationWeight");
}
