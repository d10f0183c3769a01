// The replay tools over one simulated reading in which the reader goes back 250 characters
// and reads on: the voice-follow controller, paced by its replies, ends where the alignment
// actor alone does, with nothing coalesced; the prompter stays where the reader left it
// (the locked position never moves back) until a long press syncs it to where they read.
#include "support/FakeClock.h"
#include "support/alignment/EnglishSpeech.h"
#include "support/alignment/FollowSimulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace followsim;

namespace {

// The JSON objects a tool printed, one per line.
QList<QJsonObject> runTool(const QString &name, const QStringList &arguments, const QString &input)
{
    // Runs the tool to its end with the file as standard input, then parses everything it printed.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value, so
    // callers check the number of lines themselves.
    QProcess process;
    process.setStandardInputFile(input);
    process.start(name, arguments);
    // Three minutes replace QProcess's default of 30 seconds, since a whole reading is replayed.
    EXPECT_TRUE(process.waitForFinished(180000)) << name.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QList<QJsonObject> lines;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // Output ending in a newline leaves an empty last piece after the split. A line that is
        // not valid JSON still adds an empty object, so it counts towards the size.
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

// The file is closed when the function returns, so the data is written out before a tool opens it.
bool writeLines(const QString &path, const QList<QByteArray> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &line : lines)
        file.write(line + '\n');
    return true;
}

// A missing key reads as 0, so lines of mixed kinds go through isFocusLine() first.
qint64 lockedOf(const QJsonObject &line)
{
    return line.value(QStringLiteral("lockedCharIndex")).toInteger();
}

// Lines without a position, and the closing summary, must stay out of the checks that the position
// never falls. Read as 0, they would look like a jump back to the start.
bool isFocusLine(const QJsonObject &line)
{
    return line.contains(QStringLiteral("lockedCharIndex")) && !line.contains(QStringLiteral("summary"));
}

} // namespace

TEST(ReplayTools, AReaderWhoGoesBackIsFoundAgainOnlyThroughASync)
{
    const EnglishLexicon lexicon = EnglishSpeech::appLexicon();
    // Without the dictionary the simulated speech and the tools' English pack have no
    // pronunciations to work with, so the test stops here.
    ASSERT_FALSE(lexicon.entries().isEmpty()) << "the generated pronunciation dictionary is not in the build tree";
    QTemporaryDir dir;
    const QString fixture = QStringLiteral("en_quarterly_update.txt");
    const QString script = fixturePath(fixture);
    const QString text = readFixture(fixture);

    // After word 400 the reader goes on 250 characters further back.
    Scenario scenario = englishReading(cleanReading(2));
    scenario.jumpAtUnit = 400;
    scenario.unitLimit = 600;
    {
        // Unit positions are known only once a pipeline has split the script. This simulation
        // exists just to look them up, and the real one is built after jumpTarget is set.
        FollowSimulation probe(text, scenario, std::make_shared<EnglishSpeech>(lexicon));
        const QList<ScriptUnit> &units = probe.pipeline().engine().units();
        int target = scenario.jumpAtUnit;
        // The distance is measured from the unit the reader would have read next. If unit 401
        // started at 2300, the walk would stop at the nearest earlier unit starting at or before
        // 2050. The test on target keeps it from running off the front of a short script.
        while (target > 0 && units[target].start > units[scenario.jumpAtUnit + 1].start - 250)
            --target;
        scenario.jumpTarget = target;
    }
    FollowSimulation simulation(text, scenario, std::make_shared<EnglishSpeech>(lexicon));
    QList<std::pair<double, QByteArray>> observations;
    // Must be set before run(), which produces the observations. Each is kept with the time its
    // audio ends, so that the sync can be placed later: sample 40000 at 16000 Hz gives 2.5 s.
    simulation.observer = [&](const SpeechObservation &o) {
        observations.append(
            {double(o.audioWindowEndSample) / o.sampleRateHz.value_or(16000), speechObservationToJsonText(o)});
    };
    const Metrics metrics = simulation.run(FakeClock());
    // Empty if the reader never jumped, in which case the rest of the test would prove nothing.
    ASSERT_TRUE(metrics.skipAtSeconds);
    const double wentBackAt = *metrics.skipAtSeconds;
    const qint64 leftAt = simulation.truthAt(wentBackAt);

    // The whole reading, paced by the replies, against the actor alone.
    QList<QByteArray> all;
    for (const auto &observation : observations)
        all << observation.second;
    const QString allPath = dir.filePath(QStringLiteral("all.jsonl"));
    ASSERT_TRUE(writeLines(allPath, all));
    const QList<QJsonObject> aligned = runTool(QStringLiteral(ALIGN_REPLAY_PROGRAM),
                                               {QStringLiteral("--pack"), QStringLiteral("en"),
                                                QStringLiteral("--script"), script, QStringLiteral("--via-actor")},
                                               allPath);
    // align-replay prints one object per input line, errors included, so equal counts mean the
    // last object belongs to the last observation.
    ASSERT_EQ(aligned.size(), observations.size());
    const QStringList followArguments{QStringLiteral("--script"), script, QStringLiteral("--speech-language"),
                                      QStringLiteral("en")};
    const QList<QJsonObject> followed = runTool(QStringLiteral(FOLLOW_REPLAY_PROGRAM), followArguments, allPath);
    // At least one position line and the summary, which comes last.
    ASSERT_GE(followed.size(), 2);
    const QJsonObject summary = followed.last().value(QStringLiteral("summary")).toObject();
    // The default of -1 makes a missing field fail, where 0 would pass unnoticed.
    EXPECT_EQ(summary.value(QStringLiteral("coalesced")).toInt(-1), 0);
    const qint64 actorEnd = lockedOf(aligned.last());
    const qint64 followEnd = summary.value(QStringLiteral("lockedCharIndex")).toInteger();
    std::printf("[replay] %lld observations, back from %lld at %.1f s: align-replay --via-actor ends at %lld, "
                "follow-replay at %lld\n",
                static_cast<long long>(observations.size()), static_cast<long long>(leftAt), wentBackAt,
                static_cast<long long>(actorEnd), static_cast<long long>(followEnd));
    // The reader has read past the point they went back from, so both tools have new text to reach
    // by the end.
    EXPECT_GT(actorEnd, leftAt);
    EXPECT_LE(std::abs(followEnd - actorEnd), 100);
    qint64 previous = 0;
    for (const QJsonObject &line : followed) {
        if (!isFocusLine(line))
            continue;
        // Equal values are allowed, since the position stands still while the reader repeats old
        // text.
        EXPECT_GE(lockedOf(line), previous) << "the locked position moved back without a sync";
        previous = lockedOf(line);
    }

    // The same reading with a long press 8 s after the reader went back, where they read then.
    const double syncAt = wentBackAt + 8.0;
    const qint64 syncTo = simulation.truthAt(syncAt);
    // The sync must be a clear move backwards. The reader went back about 250 characters, so they
    // may have read at most about 150 of them in the 8 seconds.
    ASSERT_LT(syncTo, leftAt - 100);
    QList<QByteArray> withSync;
    bool synced = false;
    for (const auto &[endSeconds, line] : observations) {
        // The command goes in once, before the first observation whose audio ends after syncAt.
        // One ending exactly then still comes before it.
        if (!synced && endSeconds > syncAt) {
            withSync << QStringLiteral("{\"command\":\"sync\",\"charIndex\":%1}").arg(syncTo).toUtf8();
            synced = true;
        }
        withSync << line;
    }
    const QString syncPath = dir.filePath(QStringLiteral("sync.jsonl"));
    ASSERT_TRUE(writeLines(syncPath, withSync));
    const QList<QJsonObject> resynced = runTool(QStringLiteral(FOLLOW_REPLAY_PROGRAM), followArguments, syncPath);
    ASSERT_GE(resynced.size(), 2);
    // Stays at -1 when no sync line is found, which the ASSERT after the loop catches.
    qsizetype syncLine = -1;
    qint64 beforeSync = 0;
    for (qsizetype i = 0; i < resynced.size() && syncLine < 0; ++i) {
        const QJsonObject &line = resynced[i];
        if (!isFocusLine(line))
            continue;
        // Leaves the loop before the check below, because this is the one line allowed to move
        // back.
        if (line.value(QStringLiteral("source")).toString() == QLatin1String("manualSync")) {
            syncLine = i;
            break;
        }
        EXPECT_GE(lockedOf(line), beforeSync) << "the locked position moved back before the sync";
        beforeSync = lockedOf(line);
    }
    ASSERT_GE(syncLine, 0);
    // Until the sync the prompter stayed where the reader left it.
    EXPECT_GE(beforeSync, leftAt - 30);
    // The sync lands exactly on the requested character, with no tolerance.
    EXPECT_EQ(lockedOf(resynced[syncLine]), syncTo);
    // From there the reader is followed on.
    const qint64 resyncedEnd = resynced.last()
                                   .value(QStringLiteral("summary"))
                                   .toObject()
                                   .value(QStringLiteral("lockedCharIndex"))
                                   .toInteger();
    // Measured against the actor's end from the first run, so the sync must not leave the prompter
    // behind or ahead by more than 100 characters.
    EXPECT_LE(std::abs(resyncedEnd - actorEnd), 100);
}
