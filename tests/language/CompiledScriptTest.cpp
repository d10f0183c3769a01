/*
 * Checks the index that maps a reading value to the units in which it occurs, how CompiledScript
 * obtains that index, and the conversions between enum kinds and their names.
 */
#include "language/CompiledScript.h"

#include <gtest/gtest.h>

namespace {

ReadingToken token(const QString &value, AlignmentTokenKind kind = AlignmentTokenKind::phonetic)
{
    return ReadingToken{value, kind, std::nullopt};
}

// Creates a unit one character wide whose position follows from its index. The source is a fixed
// placeholder, as the index tests depend only on the index and the alternatives.
ScriptUnit unit(int index, QList<Reading> alternatives)
{
    ScriptUnit result;
    result.index = index;
    result.source = QStringLiteral("x");
    result.start = index;
    result.end = index + 1;
    result.alternatives = std::move(alternatives);
    return result;
}

} // namespace

TEST(ReadingIndexTest, EmptyUnitListGivesNoEntries)
{
    EXPECT_TRUE(buildReadingIndex({})->unitsByValue.isEmpty());
}

TEST(ReadingIndexTest, ListsEachUnitOnceInAscendingOrder)
{
    // Unit 0 holds "a" three times across two alternatives but is listed once. Unit 2 holds "b" as
    // a boundary token and is still listed, so the token kind plays no part.
    const QList<ScriptUnit> units{
        unit(0, {{token("a"), token("a")}, {token("a"), token("b")}}),
        unit(1, {{token("c")}}),
        unit(2, {{token("b", AlignmentTokenKind::boundary)}, {token("a")}}),
    };
    const auto index = buildReadingIndex(units);
    EXPECT_EQ(index->unitsByValue.size(), 3);
    EXPECT_EQ(*index->unitsFor("a"), (QList<int>{0, 2}));
    EXPECT_EQ(*index->unitsFor("b"), (QList<int>{0, 2}));
    EXPECT_EQ(*index->unitsFor("c"), (QList<int>{1}));
    // An unknown value gives a null pointer, so callers must check before dereferencing as the
    // lines above do.
    EXPECT_EQ(index->unitsFor("missing"), nullptr);
}

TEST(ReadingIndexTest, RecordsTheIndexFieldAndSortsIt)
{
    // The recorded number is the unit's index field, not its place in the list: 5, 2, 5 becomes 2,
    // 5, sorted and without the duplicate.
    const QList<ScriptUnit> units{unit(5, {{token("a")}}), unit(2, {{token("a")}}), unit(5, {{token("a")}})};
    EXPECT_EQ(*buildReadingIndex(units)->unitsFor("a"), (QList<int>{2, 5}));
}

TEST(CompiledScriptTest, BuildsTheIndexUnlessOneIsGiven)
{
    const QList<ScriptUnit> units{unit(0, {{token("a")}})};
    const CompiledScript built(units, {}, {}, {});
    ASSERT_TRUE(built.readingIndex);
    EXPECT_EQ(*built.readingIndex->unitsFor("a"), (QList<int>{0}));

    // This index is deliberately built from no units, so it does not fit the script. Pointer
    // equality shows that a supplied index is kept as it is and not rebuilt.
    const auto shared = buildReadingIndex({});
    const CompiledScript given(units, {}, {}, {}, shared);
    EXPECT_EQ(given.readingIndex.get(), shared.get());
}

TEST(CompiledScriptTest, KindTextForms)
{
    // The text form carries the enum's name as a prefix, while the lookup takes the bare name and
    // must match exactly.
    EXPECT_EQ(alignmentTokenKindText(AlignmentTokenKind::boundary), "AlignmentTokenKind.boundary");
    EXPECT_EQ(structuralSpanKindText(StructuralSpanKind::stageDirection), "StructuralSpanKind.stageDirection");
    EXPECT_EQ(alignmentTokenKindFromName("number"), AlignmentTokenKind::number);
    EXPECT_EQ(structuralSpanKindFromName("speakerLabel"), StructuralSpanKind::speakerLabel);
    EXPECT_FALSE(structuralSpanKindFromName("Speaker").has_value());
}
