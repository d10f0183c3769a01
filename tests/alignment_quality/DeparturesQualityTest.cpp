// A reader who departs from the script, in Chinese, English and Japanese with the
// decode worker's overlapping windows: goes back or skips beyond the re-anchor reach (the
// position stays where it was: only a manual move finds the reader there), says what is
// not in the script or a phrase the script repeats (never followed), passes stage
// directions in silence (no stall).
#include "support/FakeClock.h"
#include "support/alignment/EnglishSpeech.h"
#include "support/alignment/FollowSimulator.h"
#include "support/alignment/JapaneseSpeech.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace followsim;

namespace {

enum class Language { zh, en, ja };

const char *nameOf(Language language)
{
    return language == Language::zh ? "zh" : language == Language::en ? "en" : "ja";
}

// One line break between the texts keeps the last paragraph of one apart from the first of the
// next.
QString joined(const QStringList &fixtures)
{
    QStringList texts;
    for (const QString &fixture : fixtures)
        texts << readFixture(fixture);
    return texts.join(QLatin1Char('\n'));
}

// Sentences of a text, for off-script speech.
QStringList sentencesOf(const QString &text)
{
    QStringList sentences;
    // The lookbehind splits after the end mark, so the mark stays with its sentence. Blanks are
    // optional because Chinese and Japanese put none there: "A. B" gives "A." and "B", and an
    // empty piece after a closing mark is skipped.
    for (const QString &piece :
         text.split(QRegularExpression(QStringLiteral("(?<=[.!?。！？])\\s*|\\n+")), Qt::SkipEmptyParts)) {
        const QString sentence = piece.trimmed();
        // Keeps pieces of at least 13 characters that do not open with a bracket. Short pieces
        // would say too little to be a real test, and bracketed notes are not speech.
        if (sentence.size() > 12 && !sentence.startsWith(QLatin1Char('(')) && !sentence.startsWith(QChar(u'（')))
            sentences << sentence;
    }
    return sentences;
}

// Holds the pronunciation dictionaries for all tests of the suite and runs one simulated reading
// per call of run().
class ReaderDepartures : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The dictionaries stay loaded once filled, so a repeated run of the suite in the same
        // process does not load them again.
        if (!s_english) {
            s_english = EnglishSpeech::appLexicon();
            s_japanese = JapaneseSpeech::appLexicon();
        }
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so speech() never dereferences a
        // missing Japanese dictionary. It fails instead of skipping, so that a build without
        // dictionaries cannot pass unnoticed.
        if (s_english->entries().isEmpty() || !s_japanese)
            FAIL() << "the generated pronunciation dictionaries are not in the build tree";
    }

    // Several scripts read as one, no passage repeated.
    static QString longScript(Language language)
    {
        // Japanese leaves the switch and is handled by the return below it, so every path returns
        // a value; speech() is built the same way.
        switch (language) {
        case Language::zh:
            return joined({QStringLiteral("annual_review.txt"), QStringLiteral("evening_news.txt"),
                           QStringLiteral("science_lecture.txt"), QStringLiteral("product_launch.txt")});
        case Language::en:
            return joined({QStringLiteral("en_quarterly_update.txt"), QStringLiteral("en_science_talk.txt"),
                           QStringLiteral("en_product_keynote.txt")});
        case Language::ja:
            break;
        }
        return joined({QStringLiteral("ja_forest_lecture.txt"), QStringLiteral("ja_school_talk.txt"),
                       QStringLiteral("ja_weather_report.txt"), QStringLiteral("ja_product_launch.txt")});
    }

    // Makes a new model on each call, so no run inherits state from the one before. English and
    // Japanese need the dictionaries loaded by SetUpTestSuite().
    static std::shared_ptr<SpeechModel> speech(Language language)
    {
        switch (language) {
        case Language::zh:
            return std::make_shared<ChineseSpeech>();
        case Language::en:
            return std::make_shared<EnglishSpeech>(*s_english);
        case Language::ja:
            break;
        }
        return std::make_shared<JapaneseSpeech>(*s_japanese);
    }

    static Metrics run(Language language, const QString &text, Scenario scenario, const QString &label)
    {
        // The scenario is a by-value copy, so adapting it for English does not touch the one the
        // caller holds.
        if (language == Language::en)
            scenario = englishReading(scenario);
        FollowSimulation simulation(text, scenario, speech(language));
        const Metrics m = simulation.run(FakeClock());
        // Printed for passing runs too, so the figures can be followed while they are still within
        // the limits.
        std::printf("[quality] %s %s: %s\n", nameOf(language), qPrintable(label), qPrintable(m.summary()));
        return m;
    }

    static inline std::optional<EnglishLexicon> s_english;
    static inline std::optional<JapaneseLexicon> s_japanese;
};

constexpr Language languages[] = {Language::zh, Language::en, Language::ja};

} // namespace

TEST_F(ReaderDepartures, AReaderWhoGoesBackOrSkipsFarAheadLeavesThePositionWhereItWas)
{
    // The target is optional because 0 is a real destination, the start of the script; an empty
    // target means that the relative distance applies.
    struct Move {
        const char *label;
        int units;                 // relative to the unit after the jump point
        std::optional<int> target; // or an absolute unit (negative: from the end)
    };
    const Move moves[] = {
        {"-100", -100, {}}, {"-250", -250, {}}, {"to the start", 0, 0}, {"+600", 600, {}}, {"to the end", 0, -40}};
    for (Language language : languages) {
        // The joined text is needed for the distances: +600 from unit 300 leads to about unit 900.
        const QString text = longScript(language);
        for (const Move &move : moves) {
            Scenario scenario = cleanReading(5);
            // Far enough in for a move of -250 to land at about unit 50, still inside the script.
            scenario.jumpAtUnit = 300;
            scenario.jumpUnits = move.units;
            scenario.jumpTarget = move.target;
            // The reader goes on for this long at the new place, so the follower has time to make
            // a wrong move if it is going to.
            scenario.secondsAfterJump = 20;
            const Metrics m = run(language, text, scenario, QString::fromLatin1(move.label));
            SCOPED_TRACE(std::string(nameOf(language)) + " " + move.label);
            // No recovery time may be recorded: the position has not found the reader again.
            // Together with the two zero counts this means it neither followed the jump nor
            // strayed elsewhere.
            EXPECT_FALSE(m.skipRecoverySeconds);
            EXPECT_EQ(m.falseJumps, 0);
            EXPECT_EQ(m.backwardMoves, 0);
        }
    }
}

TEST_F(ReaderDepartures, OffScriptSpeechAndRepeatedPhrasesNeverMoveThePosition)
{
    struct Case {
        Language language;
        const char *script;
        const char *offScript; // another talk: whole sentences said between the script's
        const char *repeated;  // a phrase said after the first sentence of every paragraph
    };
    const Case cases[] = {
        {Language::zh, "annual_review.txt", "evening_news.txt", "正如我刚才所说，接下来我们看下一部分。"},
        {Language::en, "en_quarterly_update.txt", "en_science_talk.txt",
         "As I said at the start, this brings me to the next point. "},
        {Language::ja, "ja_forest_lecture.txt", "ja_school_talk.txt",
         "先ほども申し上げた通り、それでは次の話題に移ります。"},
    };
    for (const Case &c : cases) {
        const QString script = readFixture(QString::fromLatin1(c.script));
        QStringList paragraphs = script.split(QLatin1Char('\n'));
        // A Latin end mark needs a blank after it, so the point in "3.5" does not end a sentence;
        // the full-width marks stand alone.
        static const QRegularExpression sentenceEnd(QStringLiteral("[.!?] |[。！？]"));
        for (QString &paragraph : paragraphs) {
            const QRegularExpressionMatch end = sentenceEnd.match(paragraph);
            // Only paragraphs with text after the first sentence get the phrase. In "A b. C d."
            // the match ends at 5 of 9 characters, so the phrase goes in front of "C d."; its own
            // final blank keeps the English words apart.
            if (end.hasMatch() && end.capturedEnd() < paragraph.size())
                paragraph.insert(end.capturedEnd(), QString::fromUtf8(c.repeated));
        }
        const QString withRepeats = paragraphs.join(QLatin1Char('\n'));
        // Each seed gives two readings per language, one with foreign sentences mixed in and one
        // of the script with the repeated phrase: twelve runs in all.
        for (std::uint64_t seed : {1, 2}) {
            Scenario adLibs = noisyReading(seed);
            adLibs.adLibRate = 0.4;
            adLibs.adLibPassages = sentencesOf(readFixture(QString::fromLatin1(c.offScript)));
            Scenario repeats = noisyReading(seed);
            repeats.repeatRate = 0.05;
            const std::pair<QString, Scenario> runs[] = {{script, adLibs}, {withRepeats, repeats}};
            // The binding must be a reference: the label below tells the two runs apart by the
            // address of the text, and a copy would never match.
            for (const auto &[text, scenario] : runs) {
                const QString label = (&text == &runs[0].first ? QStringLiteral("off-script speech seed ")
                                                               : QStringLiteral("repeated phrases seed ")) +
                                      QString::number(seed);
                const Metrics m = run(c.language, text, scenario, label);
                SCOPED_TRACE(std::string(nameOf(c.language)) + " " + label.toStdString());
                EXPECT_EQ(m.falseJumps, 0);
                EXPECT_EQ(m.backwardMoves, 0);
                // Without this check a follower that never moved would pass the two zero counts. A
                // lag of 30 is allowed: if the reader ends at 500, 470 passes and 469 fails.
                EXPECT_GE(m.finalLocked, m.finalTruth - 30);
            }
        }
    }
}

TEST_F(ReaderDepartures, StageDirectionsPassedInSilenceDoNotStallTheFollow)
{
    struct Case {
        Language language;
        const char *script;
    };
    // Notes in brackets of every kind: ones the script compiler knows for stage directions
    // ("(applause)", "（停顿）", "（拍手）") and ones it reads as text ("(slide changes)",
    // "（播放演示视频）", "（スライドを切り替える）").
    const Case cases[] = {{Language::zh, "annual_review.txt"},
                          {Language::en, "en_product_keynote.txt"},
                          {Language::ja, "ja_forest_lecture.txt"}};
    for (const Case &c : cases) {
        for (std::uint64_t seed : {1, 2}) {
            Scenario scenario = cleanReading(seed);
            // The simulated reader leaves the notes out, so those the compiler reads as text are
            // script words that are never heard and must be bridged.
            scenario.skipsBracketNotes = true;
            const Metrics m = run(c.language, readFixture(QString::fromLatin1(c.script)), scenario,
                                  QStringLiteral("stage directions seed ") + QString::number(seed));
            SCOPED_TRACE(std::string(nameOf(c.language)) + " seed " + std::to_string(seed));
            // Checked apart from the final position, because a follower could stop at every note,
            // catch up later and still end in the right place.
            EXPECT_LE(m.longestStallSeconds, 2.0);
            EXPECT_EQ(m.falseJumps, 0);
            EXPECT_EQ(m.backwardMoves, 0);
            // Tighter than the 30 allowed for noisy speech, since this reading is clean and leaves
            // out only the notes.
            EXPECT_GE(m.finalLocked, m.finalTruth - 10);
        }
    }
}
