/*
 * Checks how the parts of a script that are not read aloud are found and how the text is divided
 * around them. extractStructuralSpans finds speaker labels and stage directions and returns them
 * with the words that remain readable. projectStructuralSpans then takes those spans with the
 * units, classes the uncovered text as whitespace or punctuation, and derives line and speaker
 * turn ranges. Ranges are half-open, and text offsets count UTF-16 units.
 */
#include "language/StructuralSpanExtractor.h"

#include <gtest/gtest.h>

namespace {

using Kind = StructuralSpanKind;

ScriptUnit unitAt(const QString &text, int start, int end, int index)
{
    ScriptUnit unit;
    unit.index = index;
    unit.start = start;
    unit.end = end;
    unit.source = text.mid(start, end - start);
    unit.alternatives = {{ReadingToken{unit.source, AlignmentTokenKind::text, std::nullopt}}};
    return unit;
}

// One unit per run of ASCII letters, which is what the tests need.
QList<ScriptUnit> letterUnits(const QString &text, const QList<StructuralSpan> &skip = {})
{
    QList<ScriptUnit> units;
    int i = 0;
    while (i < text.size()) {
        if (!text.at(i).isLetter() || text.at(i).unicode() > 0x7F) {
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && text.at(j).isLetter() && text.at(j).unicode() <= 0x7F)
            ++j;
        // A run gets no unit only if it lies wholly inside one skipped span. Indexes come from
        // units.size(), so they stay consecutive after a skip.
        const bool skipped = std::any_of(skip.cbegin(), skip.cend(),
                                         [&](const StructuralSpan &s) { return s.start <= i && j <= s.end; });
        if (!skipped)
            units.append(unitAt(text, i, j, int(units.size())));
        i = j;
    }
    return units;
}

QList<StructuralSpan> extract(const QString &text)
{
    // Without words the spans come from the text alone, and the readable words of the result are
    // ignored.
    return StructuralSpanExtractor::extractStructuralSpans(text, {}).structuralSpans;
}

} // namespace

TEST(StructuralSpansTest, HostLineProjection)
{
    const QString text = QStringLiteral("Host: Hello, world.");
    const QList<ScriptWord> words{{"Host", 0, 4, 0, 0}, {"Hello", 6, 11, 0, 1}, {"world", 13, 18, 0, 2}};
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(text, words);
    // The label takes in the colon at 4 but not the space at 5, which the projection later reports
    // as whitespace. Host lies inside the label, so two readable words remain.
    ASSERT_EQ(split.structuralSpans, (QList<StructuralSpan>{{0, 5, Kind::speakerLabel}}));
    ASSERT_EQ(split.readableWords.size(), 2);
    const QList<ScriptUnit> units{unitAt(text, 6, 11, 0), unitAt(text, 13, 18, 1)};
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, text, units);
    EXPECT_EQ(projection.structuralSpans, (QList<StructuralSpan>{{0, 5, Kind::speakerLabel},
                                                                 {5, 6, Kind::whitespace},
                                                                 {11, 12, Kind::punctuation},
                                                                 {12, 13, Kind::whitespace},
                                                                 {18, 19, Kind::punctuation}}));
    // The fields are first unit, end unit, text start and text end: units 0 and 1 over the 19
    // characters.
    EXPECT_EQ(projection.lineRanges, (QList<ScriptLineRange>{{0, 2, 0, 19}}));
    EXPECT_EQ(projection.speakerTurnRanges, (QList<SpeakerTurnRange>{{0, 2, 0, 19}}));
}

TEST(StructuralSpansTest, SpeakerLabels)
{
    // The number is the end of the label, just after its colon: Speaker 2 has nine characters, so
    // its label ends at 10. Leading spaces count towards the offset, which puts the end for Guest
    // at 8.
    const QList<std::pair<QString, int>> labels{
        {"A: hi", 2},
        {"Q1: hi", 3},
        {QStringLiteral("甲：你好"), 2},
        {"JOHN: hi", 5},
        {"Speaker 2: hi", 10},
        {QStringLiteral("主持人甲："), 5},
        {QStringLiteral("王先生："), 4},
        {QStringLiteral("【主持人】："), 6},
        {"host-a: hi", 7},
        {"  Guest: hi", 8},
    };
    for (const auto &[line, end] : labels) {
        const QList<StructuralSpan> spans = extract(line);
        ASSERT_EQ(spans.size(), 1) << line.toStdString();
        EXPECT_EQ(spans[0].kind, Kind::speakerLabel);
        EXPECT_EQ(spans[0].end, end) << line.toStdString();
    }
    // A colon alone does not make a label: times, the word Note in either case and a greeting are
    // left as text.
    for (const QString &line : {QStringLiteral("10:30 start"), QStringLiteral("Note: text"),
                                QStringLiteral("NOTE: text"), QStringLiteral("Dear friends: welcome")})
        EXPECT_TRUE(extract(line).isEmpty()) << line.toStdString();
    // Labels are also found at the start of later lines, with offsets into the whole text.
    EXPECT_EQ(extract("hi\nB: yes"), (QList<StructuralSpan>{{3, 5, Kind::speakerLabel}}));
}

TEST(StructuralSpansTest, StageDirections)
{
    for (const QString &note :
         {QStringLiteral("(applause)"), QStringLiteral("(Applause)"), QStringLiteral("( )"),
          QStringLiteral("(music fades out)"), QStringLiteral("[Note: slow down]"), QStringLiteral("（停顿3秒）"),
          QStringLiteral("（掌声雷动）"), QStringLiteral("【音乐起】"), QStringLiteral("(sfx: door slams)"),
          QStringLiteral("(pause 3 sec)")})
        EXPECT_TRUE(StructuralSpanExtractor::isStageDirection(note)) << note.toStdString();
    // A known word at the front is not enough, as laughs softly shows, and an opening bracket
    // without its partner is no direction.
    for (const QString &note : {QStringLiteral("(laughs softly)"), QStringLiteral("(see page 3)"), QStringLiteral("(")})
        EXPECT_FALSE(StructuralSpanExtractor::isStageDirection(note)) << note.toStdString();

    // A bracket pair does not reach across a line break. In the next case the outer brackets hold
    // no direction, but the inner pair at 3 to 10 does.
    EXPECT_TRUE(extract("(app\nlause)").isEmpty());
    EXPECT_EQ(extract("(a (pause) c)"), (QList<StructuralSpan>{{3, 10, Kind::stageDirection}}));
    // A speaker label wins over an overlapping note.
    EXPECT_EQ(extract("(Host): hi"), (QList<StructuralSpan>{{0, 7, Kind::speakerLabel}}));
}

TEST(StructuralSpansTest, GapsMergeAndStopAtDirections)
{
    const QString text = QStringLiteral("go —(applause)(music) on");
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(text, {});
    const QList<ScriptUnit> units = letterUnits(text, split.structuralSpans);
    // Only go and on may become units. A higher count would mean that the text of a direction was
    // not extracted.
    ASSERT_EQ(units.size(), 2);
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, text, units);
    // The two directions touch at 14 and come out as one span from 4 to 21. The space and the dash
    // before them differ in kind, so they stay separate.
    EXPECT_EQ(projection.structuralSpans, (QList<StructuralSpan>{{2, 3, Kind::whitespace},
                                                                 {3, 4, Kind::punctuation},
                                                                 {4, 21, Kind::stageDirection},
                                                                 {21, 22, Kind::whitespace}}));
    // A span a unit still covers is dropped; its uncovered text is classed as usual.
    const QString partly = QStringLiteral("(pause) x");
    const QList<StructuralSpan> extracted = extract(partly);
    // The unit covers pause at 1 to 6, so the direction from 0 to 7 is dropped and its brackets
    // become punctuation. The x at 8 has no unit here and is classed as punctuation too, although
    // it is a letter.
    const QList<ScriptUnit> covering{unitAt(partly, 1, 6, 0)};
    const StructuralProjection p2 = StructuralSpanExtractor::projectStructuralSpans(extracted, partly, covering);
    EXPECT_EQ(p2.structuralSpans, (QList<StructuralSpan>{{0, 1, Kind::punctuation},
                                                         {6, 7, Kind::punctuation},
                                                         {7, 8, Kind::whitespace},
                                                         {8, 9, Kind::punctuation}}));
}

TEST(StructuralSpansTest, LinesAndTurns)
{
    const StructuralProjection empty = StructuralSpanExtractor::projectStructuralSpans({}, QString(), {});
    // Empty text still has one line and one turn, both with all values zero.
    EXPECT_TRUE(empty.structuralSpans.isEmpty());
    EXPECT_EQ(empty.lineRanges, (QList<ScriptLineRange>{{0, 0, 0, 0}}));
    EXPECT_EQ(empty.speakerTurnRanges, (QList<SpeakerTurnRange>{{0, 0, 0, 0}}));

    const QString text = QStringLiteral("intro\nA: one two\n\n(pause)\nB: three\n");
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(text, {});
    const QList<ScriptUnit> units = letterUnits(text, split.structuralSpans);
    ASSERT_EQ(units.size(), 4);
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, text, units);
    // A line range includes its line break, so intro ends at 6. Lines without units keep an empty
    // unit range at the current position, such as 3 to 3, and the final break opens an empty line
    // at 35.
    EXPECT_EQ(projection.lineRanges,
              (QList<ScriptLineRange>{
                  {0, 1, 0, 6}, {1, 3, 6, 17}, {3, 3, 17, 18}, {3, 3, 18, 26}, {3, 4, 26, 35}, {4, 4, 35, 35}}));
    // A turn runs from its label to the next one, so the turn of A includes the blank line and the
    // pause up to 26. The intro before the first label belongs to no turn.
    EXPECT_EQ(projection.speakerTurnRanges, (QList<SpeakerTurnRange>{{1, 3, 6, 26}, {3, 4, 26, 35}}));

    const QString plain = QStringLiteral("a b");
    const StructuralProjection noLabels =
        StructuralSpanExtractor::projectStructuralSpans({}, plain, letterUnits(plain));
    // Without labels the whole text is a single turn.
    EXPECT_EQ(noLabels.speakerTurnRanges, (QList<SpeakerTurnRange>{{0, 2, 0, 3}}));
}

TEST(StructuralSpansTest, SurrogatePairsStayWhole)
{
    // The two emoji fill 2 to 6 and come out as one span that splits neither pair. The text ends
    // in a high surrogate without its partner, which must be classed by itself, at 9 to 10,
    // without reading past the end.
    const QString text = QStringLiteral("a 😀😀 b ") + QChar(0xD83D);
    const QList<ScriptUnit> units = letterUnits(text);
    const StructuralProjection projection = StructuralSpanExtractor::projectStructuralSpans({}, text, units);
    EXPECT_EQ(projection.structuralSpans, (QList<StructuralSpan>{{1, 2, Kind::whitespace},
                                                                 {2, 6, Kind::punctuation},
                                                                 {6, 7, Kind::whitespace},
                                                                 {8, 9, Kind::whitespace},
                                                                 {9, 10, Kind::punctuation}}));
}
