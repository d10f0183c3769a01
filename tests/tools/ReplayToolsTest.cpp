// The replay tools over one simulated reading (a reader who goes back 100 words on the
// way): the voice-follow controller, paced by its replies, ends where the alignment actor
// alone does, with nothing coalesced, and follows the reader back.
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
    QProcess process;
    process.setStandardInputFile(input);
    process.start(name, arguments);
    EXPECT_TRUE(process.waitForFinished(180000)) << name.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QList<QJsonObject> lines;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

} // namespace

TEST(ReplayTools, FollowReplayPacedByRepliesEndsWhereTheActorAloneDoes)
{
    const EnglishLexicon lexicon = EnglishSpeech::appLexicon();
    ASSERT_FALSE(lexicon.entries().isEmpty()) << "the generated pronunciation dictionary is not in the build tree";
    QTemporaryDir dir;
    const QString script = fixturePath(QStringLiteral("en_quarterly_update.txt"));
    Scenario scenario = englishReading(cleanReading(2));
    scenario.jumpAtUnit = 400;
    scenario.jumpUnits = -100;
    scenario.unitLimit = 600;
    FollowSimulation simulation(readFixture(QStringLiteral("en_quarterly_update.txt")), scenario,
                                std::make_shared<EnglishSpeech>(lexicon));
    QFile observations(dir.filePath(QStringLiteral("observations.jsonl")));
    ASSERT_TRUE(observations.open(QIODevice::WriteOnly));
    int count = 0;
    simulation.observer = [&](const SpeechObservation &o) {
        observations.write(speechObservationToJsonText(o) + '\n');
        ++count;
    };
    simulation.run(FakeClock());
    observations.close();

    const QList<QJsonObject> aligned = runTool(QStringLiteral(ALIGN_REPLAY_PROGRAM),
                                               {QStringLiteral("--pack"), QStringLiteral("en"),
                                                QStringLiteral("--script"), script, QStringLiteral("--via-actor")},
                                               observations.fileName());
    ASSERT_EQ(aligned.size(), count);
    const qint64 actorEnd = aligned.last().value(QStringLiteral("lockedCharIndex")).toInteger();

    const QList<QJsonObject> followed =
        runTool(QStringLiteral(FOLLOW_REPLAY_PROGRAM),
                {QStringLiteral("--script"), script, QStringLiteral("--speech-language"), QStringLiteral("en")},
                observations.fileName());
    ASSERT_GE(followed.size(), 2);
    const QJsonObject summary = followed.last().value(QStringLiteral("summary")).toObject();
    EXPECT_EQ(summary.value(QStringLiteral("coalesced")).toInt(-1), 0);
    const qint64 followEnd = summary.value(QStringLiteral("lockedCharIndex")).toInteger();
    std::printf("[replay] %d observations: align-replay --via-actor ends at %lld, follow-replay at %lld\n", count,
                static_cast<long long>(actorEnd), static_cast<long long>(followEnd));
    EXPECT_GT(actorEnd, 1000);
    EXPECT_LE(std::abs(followEnd - actorEnd), 100);

    // The visual focus went back with the reader once, and only once.
    int backward = 0;
    qint64 previous = 0;
    for (const QJsonObject &line : followed) {
        if (!line.contains(QStringLiteral("lockedCharIndex")) || line.contains(QStringLiteral("summary")))
            continue;
        const qint64 locked = line.value(QStringLiteral("lockedCharIndex")).toInteger();
        backward += locked < previous;
        previous = locked;
    }
    EXPECT_EQ(backward, 1);
}
