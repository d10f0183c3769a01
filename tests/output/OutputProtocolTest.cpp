// The output messages: the writer's text, breaks and colour; strict decoding with its messages
// in reading order; break normalisation; deltas against an accepted frame; status, display and
// status-reply decoding; command ids.
#include "core/MessageCodec.h"
#include "output/DisplayStateSnapshotSource.h"
#include "output/OutputSnapshotDecoder.h"
#include "output/OutputSnapshotWriter.h"
#include "output/OutputStatusDecoding.h"

#include <gtest/gtest.h>

namespace {
// Checks the message conversions as plain functions, with no messenger and no event loop. A source
// is built into a snapshot, written to a map, optionally passed through the codec and decoded
// again; deltas are decoded, classified against the last accepted frame and then applied. Most
// failure cases start from a valid map and change one thing, so the message points at that change.
// Bad snapshots and deltas throw PrompterOutputResyncRequired, while bad display lists, status
// replies and command ids throw SpeechError.
const QVariant null = QVariant::fromValue(nullptr);

OutputSnapshotSource sourceWithText(const QString &text)
{
    OutputSnapshotSource source;
    source.displayText = text;
    source.speechLanguage = QStringLiteral("en-US");
    return source;
}

// The session "s1" and sequence 7 are relied on by the delta test, where 8 is the next sequence in
// turn.
QVariantMap validMap(const QString &text = QStringLiteral("Hello world"))
{
    return outputSnapshotToMap(
        buildOutputSnapshot(sourceWithText(text), QStringLiteral("s1"), QStringLiteral("Talk"), 7, {}));
}

// A map that decodes without error gives a marker that matches no expected reason, so an
// unexpected success fails the comparison. Exceptions of other types pass through and fail the
// test.
QString decodeFailure(const QVariant &arguments)
{
    try {
        decodeOutputSnapshot(arguments);
    } catch (const PrompterOutputResyncRequired &error) {
        return error.reason();
    }
    return QStringLiteral("<decoded>");
}

// Encoding and decoding gives the values the types a receiver would see, rather than those the
// test happened to build.
QVariant viaCodec(const QVariant &value)
{
    return decodeMessage(encodeMessage(value));
}
} // namespace

TEST(OutputProtocolTest, writerKeepsLengthsAndOffsetsAndWritesAllKeys)
{
    // Six UTF-16 units: the emoji takes two, and the writer puts two spaces in its place, so the
    // length and the offsets after it stay valid. The newline is at index 4, giving a break at 5,
    // and the text's end gives the one at 6.
    OutputSnapshotSource source = sourceWithText(QStringLiteral("a\U0001F600b\nc"));
    // The locked index 500 is cut to the text's length of 6 and the predicted index -3 is raised
    // to 0.
    source.focus = {500, 3, -3, 5};
    source.highlightsActivated = true;
    const PrompterOutputSnapshot s = buildOutputSnapshot(source, QStringLiteral("id"), QStringLiteral("T"), 1, {});
    EXPECT_EQ(s.text, QStringLiteral("a  b\nc"));
    EXPECT_EQ(s.paragraphBreaks, (QList<qint64>{5, 6}));
    EXPECT_EQ(s.paragraphSpacing, (QList<qint64>{0, 0}));
    EXPECT_EQ(s.lockedCharIndex, 6);
    EXPECT_EQ(s.predictedCharIndex, 0);
    EXPECT_EQ(s.themeName, QStringLiteral("standardDark"));

    const QVariantMap map = viaCodec(outputSnapshotToMap(s)).toMap();
    EXPECT_EQ(map.size(), 28);
    // The types matter as well as the values: integers travel as 64-bit, and a font size stays a
    // double even when it is a whole number.
    EXPECT_EQ(map.value("protocolVersion").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("fontSize").typeId(), QMetaType::Double);
    EXPECT_EQ(map.value("textAlign"), QVariant(QStringLiteral("start")));
    EXPECT_EQ(map.value("readingBand"), QVariant(qlonglong(1)));
    // What the writer writes, the reader reads back unchanged.
    EXPECT_EQ(decodeOutputSnapshot(map), s);
}

TEST(OutputProtocolTest, paragraphBreaksAndSpacing)
{
    const auto breaksOf = [](const QString &text) {
        return buildOutputSnapshot(sourceWithText(text), {}, {}, 1, {}).paragraphBreaks;
    };
    // A break is the offset just after a newline, plus the end of the text. In "a\nb" these are 2
    // and 3; in "a\n" both fall on 2 and are listed once.
    EXPECT_EQ(breaksOf(QStringLiteral("a\nb")), (QList<qint64>{2, 3}));
    EXPECT_EQ(breaksOf(QStringLiteral("a\n")), (QList<qint64>{2}));

    OutputSnapshotSource source = sourceWithText(QStringLiteral("one\n\ntwo\nthree"));
    // Prepared breaks replace those found in the text, which would also have one at 4, between the
    // two newlines.
    source.preparedParagraphBreaks = QList<int>{5, 9, 14};
    // Keys are paragraph indexes. Three breaks make paragraphs 0 to 2, so the entries for 3 and -1
    // are dropped and the spacing becomes 0, 1, 0.
    source.paragraphBlankLines = QMap<int, int>{{1, 1}, {3, 4}, {-1, 2}};
    const auto s = buildOutputSnapshot(source, {}, {}, 1, {});
    EXPECT_EQ(s.paragraphBreaks, (QList<qint64>{5, 9, 14}));
    EXPECT_EQ(s.paragraphSpacing, (QList<qint64>{0, 1, 0}));

    source = sourceWithText(QString());
    // An empty text has no paragraphs, so even an entry for paragraph 0 has nothing to apply to.
    source.paragraphBlankLines = QMap<int, int>{{0, 1}};
    const auto empty = buildOutputSnapshot(source, {}, {}, 1, {});
    EXPECT_TRUE(empty.paragraphBreaks.isEmpty());
    EXPECT_TRUE(empty.paragraphSpacing.isEmpty());
}

TEST(OutputProtocolTest, displayStateBecomesTheSnapshotSource)
{
    PrompterDisplayState state;
    state.text = QStringLiteral("one\n\ntwo\nthree");
    state.fontSize = 40;
    state.outputFontSize = 20; // the snapshot carries the prompter's own size
    state.textMirrorMode = TextMirrorMode::vertical;
    state.layoutSpec.maxLineWidthPercent = 80;
    // One builder serves all the builds below. It keeps data from one build to the next, so the
    // last check, with changed spacing, needs the same instance to mean anything.
    OutputSnapshotSourceBuilder sources;
    // Without a prepared script the breaks come from the text and every spacing is 0.
    auto s = buildOutputSnapshot(sources.build(state), {}, {}, 1, {});
    EXPECT_EQ(s.paragraphBreaks, (QList<qint64>{4, 5, 9, 14}));
    EXPECT_EQ(s.paragraphSpacing, (QList<qint64>{0, 0, 0, 0}));
    EXPECT_EQ(s.fontSize, 40);
    EXPECT_EQ(s.textMirrorMode, TextMirrorMode::vertical);
    EXPECT_EQ(s.maxLineWidthPercent, 80);

    // The prepared script's breaks; the blank lines before each paragraph, by paragraph.
    state.content = ScriptContent{state.text, {}, {4, 9, 14}};
    // Pairs of paragraph index and blank lines before it. They take effect now that prepared
    // content is present.
    state.lineSpacing = LineSpacingInfo{{{0, 0}, {1, 1}, {2, 0}}};
    s = buildOutputSnapshot(sources.build(state), {}, {}, 1, {});
    EXPECT_EQ(s.paragraphBreaks, (QList<qint64>{4, 9, 14}));
    EXPECT_EQ(s.paragraphSpacing, (QList<qint64>{0, 1, 0}));
    // The next script's spacing, not the one kept from the last.
    state.lineSpacing = LineSpacingInfo{{{0, 2}, {1, 0}, {2, 3}}};
    EXPECT_EQ(buildOutputSnapshot(sources.build(state), {}, {}, 1, {}).paragraphSpacing, (QList<qint64>{2, 0, 3}));
}

TEST(OutputProtocolTest, backgroundAlphaFromOpacity)
{
    // The alpha byte is the percentage of 255, rounded, above a black colour. 50 gives 127.5, so
    // 128, and 128 shifted by 24 bits is 2147483648; 0.2 gives 0.51, so 1. Values outside 0 to 100
    // are cut to that range, so 150 equals 100 and -5 equals 0.
    const struct {
        double percent;
        qint64 argb;
    } cases[] = {{50, 2147483648LL}, {100, 4278190080LL}, {150, 4278190080LL}, {-5, 0}, {0, 0}, {0.2, 1LL << 24}};
    for (const auto &c : cases)
        EXPECT_EQ(outputBackgroundArgb(c.percent), c.argb) << c.percent;
}

TEST(OutputProtocolTest, scrollAnchorOnlyWhileFollowIsShown)
{
    OutputSnapshotSource source = sourceWithText(QString(200, QLatin1Char('a')).replace(10, 1, QLatin1Char(' ')));
    // With the reading positions at 0 the anchor stays at the start of the text.
    source.focus = {0, 0, 0, 200};
    EXPECT_EQ(buildOutputSnapshot(source, {}, {}, 1, {}).scrollAnchorIndex, 0);
    source.focus = {40, 60, 80, 200};
    const qint64 anchor = buildOutputSnapshot(source, {}, {}, 1, {}).scrollAnchorIndex;
    // Checked as a range, not an exact offset, so the way the anchor is chosen can change as long
    // as it moves off 0 and stays within the 200 characters.
    EXPECT_GT(anchor, 0);
    EXPECT_LE(anchor, 200);
}

TEST(OutputProtocolTest, decoderFailuresFollowReadingOrder)
{
    const auto without = [](std::initializer_list<const char *> keys) {
        QVariantMap map = validMap();
        for (const char *key : keys)
            map.remove(QLatin1String(key));
        return map;
    };
    const auto with = [](const char *key, const QVariant &value) {
        QVariantMap map = validMap();
        map.insert(QLatin1String(key), value);
        return map;
    };
    // The wording carries a distinction. A required key that is absent or has an unusable value,
    // such as NaN for fontSize, is "Missing or invalid"; a readable number out of range, such as
    // 15.9, is "Invalid", and so is an optional key of the wrong type. True is not taken as
    // version 1, nor 1 as a bool. With two keys missing, the one read first is reported, so moving
    // a read in the decoder changes the message.
    const struct {
        QVariant arguments;
        QString message;
    } cases[] = {
        {QVariant(QStringLiteral("x")), "Expected map arguments"},
        {with("protocolVersion", qlonglong(2)), "Unsupported protocol version: 2"},
        {with("protocolVersion", true), "Missing or invalid protocolVersion"},
        // text is read before the breaks, the breaks before the sequence.
        {without({"text", "sequence"}), "Missing or invalid text"},
        {with("paragraphBreaks", QVariantList{1, QStringLiteral("x")}), "Invalid paragraphBreaks item: x"},
        {with("paragraphBreaks", QVariantList{1.5}), "Invalid paragraphBreaks item: 1.5"},
        {with("sequence", 1.5), "Missing or invalid sequence"},
        {with("fontSize", 15.9), "Invalid fontSize"},
        {with("fontSize", std::nan("")), "Missing or invalid fontSize"},
        {with("lineHeight", 3.5), "Invalid lineHeight"},
        {without({"textMirrorMode", "mirrorMode"}), "Missing or invalid mirrorMode"},
        {with("textMirrorMode", QStringLiteral("diagonal")), "Invalid textMirrorMode"},
        {with("alwaysShowChrome", qlonglong(1)), "Invalid alwaysShowChrome"},
        {with("paragraphSpacingPolicy", qlonglong(3)), "Invalid paragraphSpacingPolicy"},
        {with("maxLineWidthPercent", qlonglong(49)), "Invalid maxLineWidthPercent"},
        {with("maxLineWidthPercent", 75.5), "Invalid maxLineWidthPercent"},
        {with("horizontalMargin", 161.0), "Invalid horizontalMargin"},
        {with("letterSpacing", QStringLiteral("1")), "Invalid letterSpacing"},
        {with("textAlign", QStringLiteral("end")), "Invalid textAlign"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeFailure(c.arguments), c.message);
    }
    const PrompterOutputResyncRequired error(QStringLiteral("Invalid textAlign"));
    // what() adds the type's name in front, whereas reason() gives the bare text that the other
    // checks compare.
    EXPECT_STREQ(error.what(), "PrompterOutputResyncRequired: Invalid textAlign");
}

TEST(OutputProtocolTest, decoderDefaultsClampsAndNormalises)
{
    QVariantMap map = validMap(QStringLiteral("0123456789"));
    // For ten characters, 0 is dropped, the repeated 5 is kept once and 99 is cut to 10, which
    // leaves 5 and 10.
    map["paragraphBreaks"] = QVariantList{5, 0, 5, 99};
    // A double is accepted here because it is whole; 75.5 is refused in the failure table, as is
    // 49, just below this value.
    map["maxLineWidthPercent"] = 50.0;
    map["lockedCharIndex"] = qlonglong(500);
    map["partialEndIndex"] = qlonglong(-3);
    // With textMirrorMode gone, the plain flag decides: true reads as horizontal mirroring.
    map.remove("textMirrorMode");
    map["mirrorMode"] = true;
    // An explicit null in an optional key reads like a missing key, so the defaults apply, among
    // them a margin of 24 and a letter spacing of 0.5.
    for (const char *optional : {"alwaysShowChrome", "bodyPassthrough", "paragraphSpacingPolicy", "horizontalMargin",
                                 "readingBand", "letterSpacing", "textAlign"})
        map[optional] = null;
    PrompterOutputSnapshot s = decodeOutputSnapshot(viaCodec(map));
    EXPECT_EQ(s.paragraphBreaks, (QList<qint64>{5, 10}));
    EXPECT_EQ(s.maxLineWidthPercent, 50);
    EXPECT_EQ(s.lockedCharIndex, 10);
    EXPECT_EQ(s.partialEndIndex, 0);
    EXPECT_EQ(s.textMirrorMode, TextMirrorMode::horizontal);
    EXPECT_EQ(s.paragraphSpacingPolicy, ScriptParagraphSpacing::standard);
    EXPECT_EQ(s.readingBand, PrompterReadingBandPosition::middle);
    EXPECT_EQ(s.horizontalMargin, 24);
    EXPECT_EQ(s.letterSpacing, 0.5);

    map.remove("maxLineWidthPercent");
    // The two keys disagree on purpose. The named mode wins over the false flag, and the decoded
    // flag then follows the mode and becomes true.
    map["textMirrorMode"] = QStringLiteral("vertical");
    map["mirrorMode"] = false;
    s = decodeOutputSnapshot(map);
    EXPECT_EQ(s.maxLineWidthPercent, 100);
    EXPECT_EQ(s.textMirrorMode, TextMirrorMode::vertical);
    EXPECT_TRUE(s.mirrorMode);

    // A text of length 0 has no breaks, whatever the list holds.
    EXPECT_EQ(normaliseParagraphBreaks({}, 0), QList<qint64>{});
    EXPECT_EQ(normaliseParagraphBreaks({3, 3, -1, 0}, 0), QList<qint64>{});
}

TEST(OutputProtocolTest, aRepeatedSharedListReadsAsAFreshOne)
{
    // A channel's decoder hands out a repeated list shared: what the reader took from it before
    // must still follow the text's length, and an edited or broken list is read anew.
    const QVariantList breaks{7, 3, 9};
    const QVariantList spacing{0, 1, 2};
    // A copy of a Qt list shares its data until it is written to. The assignment below gives this
    // copy its own data, so the original list stays as it was and still counts as the repeated
    // one.
    QVariantList edited = breaks;
    edited[1] = 5;
    QVariantList broken = breaks;
    broken.append(QStringLiteral("x"));
    struct Case {
        const char *name;
        QString text;
        QVariantList breaks;
        QList<qint64> expectedBreaks; // empty: the snapshot is refused
    };
    // The order of the cases is the test: each is decoded after the one before it. The list 7, 3,
    // 9 is sorted to 3, 7, 9. For eight characters the 9 is cut to 8, and for twelve it must be 9
    // again, so a cut value may not be carried over. A refused list must not disturb the next good
    // one either.
    const std::vector<Case> cases{
        {"first", QStringLiteral("0123456789"), breaks, {3, 7, 9}},
        {"same list again", QStringLiteral("0123456789"), breaks, {3, 7, 9}},
        {"same list, shorter text", QStringLiteral("01234567"), breaks, {3, 7, 8}},
        {"same list, longer text", QStringLiteral("0123456789ab"), breaks, {3, 7, 9}},
        {"one break edited", QStringLiteral("0123456789"), edited, {5, 7, 9}},
        {"a broken item", QStringLiteral("0123456789"), broken, {}},
        {"the first list after the broken one", QStringLiteral("0123456789"), breaks, {3, 7, 9}},
    };
    for (const Case &c : cases) {
        QVariantMap map = validMap(c.text);
        map["paragraphBreaks"] = c.breaks;
        // In the broken case the spacing holds the same bad item, but the breaks are reported
        // first.
        map["paragraphSpacing"] = c.expectedBreaks.isEmpty() ? broken : spacing;
        if (c.expectedBreaks.isEmpty()) {
            EXPECT_EQ(decodeFailure(map), QStringLiteral("Invalid paragraphBreaks item: x")) << c.name;
            continue;
        }
        const PrompterOutputSnapshot s = decodeOutputSnapshot(map);
        EXPECT_EQ(s.paragraphBreaks, c.expectedBreaks) << c.name;
        // Spacing belongs to the paragraph's position, so it is not reordered when the breaks are
        // sorted.
        EXPECT_EQ(s.paragraphSpacing, (QList<qint64>{0, 1, 2})) << c.name;
    }
}

TEST(OutputProtocolTest, deltasAgainstTheAcceptedFrame)
{
    PrompterOutputSnapshot snapshot = decodeOutputSnapshot(validMap(QString(100, QLatin1Char('x'))));
    const PrompterOutputFrameState frame(snapshot);
    // Holds two values that need adjusting, a locked index beyond the 100 characters and a
    // predicted index sent as a double, and leaves out lineHeight to show that missing fields are
    // carried over.
    const auto delta = [](qint64 sequence, const QString &session = QStringLiteral("s1")) {
        return QVariantMap{{"protocolVersion", 3},       {"sequence", sequence},    {"sessionId", session},
                           {"isListening", true},        {"lockedCharIndex", 500},  {"partialEndIndex", 20},
                           {"predictedCharIndex", 30.0}, {"scrollAnchorIndex", 25}, {"fontSize", 40.0}};
    };
    // The frame is at sequence 7, so 8 follows directly and is applied, 9 leaves a gap and asks
    // for a snapshot, and 7 is old and ignored. Having no frame yet, or a delta from another
    // session, also asks for a snapshot, even when the number fits.
    EXPECT_EQ(classifyOutputDelta(frame, decodeOutputDelta(delta(8))), OutputDeltaOutcome::apply);
    EXPECT_EQ(classifyOutputDelta(frame, decodeOutputDelta(delta(9))), OutputDeltaOutcome::requestSnapshot);
    EXPECT_EQ(classifyOutputDelta(frame, decodeOutputDelta(delta(7))), OutputDeltaOutcome::ignore);
    EXPECT_EQ(classifyOutputDelta(std::nullopt, decodeOutputDelta(delta(8))), OutputDeltaOutcome::requestSnapshot);
    EXPECT_EQ(classifyOutputDelta(frame, decodeOutputDelta(delta(8, "s2"))), OutputDeltaOutcome::requestSnapshot);

    const PrompterOutputFrameState next = applyOutputDelta(frame, decodeOutputDelta(delta(8)));
    EXPECT_EQ(next.sequence, 8);
    EXPECT_EQ(next.lockedCharIndex, 100);
    EXPECT_EQ(next.predictedCharIndex, 30);
    EXPECT_EQ(next.fontSize, 40);
    EXPECT_EQ(next.lineHeight, frame.lineHeight);
    EXPECT_EQ(next.text, frame.text);
    // Applying repeats the classification's view: an old delta returns the frame unchanged, while
    // one from another session throws.
    EXPECT_EQ(applyOutputDelta(frame, decodeOutputDelta(delta(7))), frame);
    EXPECT_THROW(applyOutputDelta(frame, decodeOutputDelta(delta(8, "s2"))), PrompterOutputResyncRequired);

    QVariantMap bad = delta(8);
    bad["protocolVersion"] = 2;
    EXPECT_THROW(decodeOutputDelta(bad), PrompterOutputResyncRequired);
    bad = delta(8);
    // A delta may leave this key out, as the good ones above do, but when present it has to be
    // usable.
    bad["mirrorMode"] = QStringLiteral("yes");
    try {
        decodeOutputDelta(bad);
        // Fails the test when nothing is thrown; the try block is used because the reason has to
        // be checked as well as the type.
        ADD_FAILURE();
    } catch (const PrompterOutputResyncRequired &error) {
        EXPECT_EQ(error.reason(), QStringLiteral("Missing or invalid mirrorMode"));
    }
}

TEST(OutputProtocolTest, statusDecoding)
{
    PrompterOutputStatus current;
    current.mode = PrompterOutputMode::floating;
    current.reason = QStringLiteral("outputUnresponsive");
    current.desktopsBehavior = PrompterDesktopsBehavior::allDesktops;

    // An unknown mode keeps the current one, and a missing reason clears the old one. An
    // unreadable desktops value falls back to currentDesktop rather than keeping allDesktops.
    PrompterOutputStatus next = decodeOutputStatus(current, {{"mode", "sideways"}, {"spacesBehavior", 7}});
    EXPECT_EQ(next.mode, PrompterOutputMode::floating);
    EXPECT_FALSE(next.reason);
    EXPECT_EQ(next.desktopsBehavior, PrompterDesktopsBehavior::currentDesktop);

    // The counterpart of the case above: a reason of the wrong type keeps the old reason, where a
    // missing one cleared it, and a missing desktops key keeps the current choice. A whole double
    // is accepted as a screen id.
    next = decodeOutputStatus(current, {{"mode", "externalDisplay"},
                                        {"screenId", 2.0},
                                        {"reason", 5},
                                        {"preferredMode", 3},
                                        {"preferredDisplayName", "Studio"}});
    EXPECT_EQ(next.mode, PrompterOutputMode::externalDisplay);
    EXPECT_EQ(next.screenId, 2);
    EXPECT_EQ(next.reason, current.reason);
    EXPECT_EQ(next.preferredMode, QStringLiteral("floating"));
    EXPECT_EQ(next.preferredDisplayName, QStringLiteral("Studio"));
    EXPECT_EQ(next.desktopsBehavior, PrompterDesktopsBehavior::allDesktops);
    // The earlier status had screen 2; a string is not read as a number, so the id is cleared, not
    // kept.
    EXPECT_FALSE(decodeOutputStatus(next, {{"screenId", "2"}}).screenId);

    EXPECT_TRUE(isSnapshotRequestStatus({{"requestSnapshot", true}}));
    // The flag must be a real true; the number 1 does not count, so such a map is treated as an
    // ordinary status.
    EXPECT_FALSE(isSnapshotRequestStatus({{"requestSnapshot", 1}}));
}

TEST(OutputProtocolTest, displayListAndStatusReply)
{
    // The first id is larger than a signed 32-bit integer can hold, so ids must stay 64-bit the
    // whole way. The second arrives as a double and is accepted because it is whole.
    const QVariantList rows{QVariantMap{{"id", qlonglong(4294967295LL)}, {"name", "Built-in"}, {"isBuiltIn", true}},
                            QVariantMap{{"id", 2.0}, {"name", "Studio"}, {"isBuiltIn", false}}};
    EXPECT_EQ(decodeOutputDisplays(viaCodec(rows)),
              (QList<PrompterOutputDisplay>{{4294967295LL, "Built-in", true}, {2, "Studio", false}}));
    // A null reply means no displays, while an empty map, checked below, is an error.
    EXPECT_TRUE(decodeOutputDisplays(null).isEmpty());

    const auto failure = [](const QVariant &reply) {
        try {
            decodeOutputDisplays(reply);
        } catch (const SpeechError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(QVariantMap{}), "Expected displays result to be a list");
    EXPECT_EQ(failure(QVariantList{1}), "Expected display to be a map");
    // The rows that follow get one field further each time, which fixes the reading order as id,
    // name, isBuiltIn.
    EXPECT_EQ(failure(QVariantList{QVariantMap{{"id", 1.5}}}), "Missing or invalid id");
    EXPECT_EQ(failure(QVariantList{QVariantMap{{"id", 1}, {"name", 1}}}), "Missing or invalid name");
    EXPECT_EQ(failure(QVariantList{QVariantMap{{"id", 1}, {"name", "A"}, {"isBuiltIn", 0}}}),
              "Missing or invalid isBuiltIn");

    // No reply reads as a closed output that prefers floating, so callers get a usable map; a list
    // is refused.
    EXPECT_EQ(decodeOutputStatusReply(null), (QVariantMap{{"mode", "closed"}, {"preferredMode", "floating"}}));
    EXPECT_THROW(decodeOutputStatusReply(QVariantList{}), SpeechError);
}

TEST(OutputProtocolTest, commandIdsAndLocaleArgument)
{
    // Spaces around the clock text are trimmed before the counter is added after a hyphen. A text
    // that is blank after trimming throws, so an id can't consist of the counter alone.
    EXPECT_EQ(outputCommandId(QStringLiteral(" 1700000000000000 "), 3), QStringLiteral("1700000000000000-3"));
    EXPECT_THROW(outputCommandId(QStringLiteral("  "), 1), SpeechError);

    // Without a locale the key is still sent, with null as its value, instead of being left out.
    EXPECT_EQ(PrompterOutputLocaleArgument{}.toMap(), (QVariantMap{{"locale", null}}));
    const QVariantMap zh =
        PrompterOutputLocaleArgument{QLocale(QStringLiteral("zh_Hant_TW"))}.toMap()["locale"].toMap();
    EXPECT_EQ(zh["languageCode"], QVariant("zh"));
    EXPECT_EQ(zh["scriptCode"], QVariant("Hant"));
    EXPECT_EQ(zh["countryCode"], QVariant("TW"));
    EXPECT_EQ(PrompterOutputModeArgument{PrompterOutputMode::externalDisplay}.toMap(),
              (QVariantMap{{"mode", "externalDisplay"}}));
}
