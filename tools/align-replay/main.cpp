// align-replay --pack zh|en|ja --script FILE [--via-actor] < observations.jsonl
//
// Reads one observation per line (the JSON form of a speech observation, in arrival
// order), runs each through the alignment pipeline in process (ledger ingest,
// decision, application; real clock, 50 ms budget) and writes one JSON object per
// input line: observationSequence, audioWindowEndSample, lockedCharIndex,
// partialEndIndex, predictedCharIndex, totalChars, verdict, reason, durationMicros.
// A line that cannot be used gets {"error": "..."} and the run goes on.
//
// --via-actor sends the observations through the alignment actor (client and worker
// thread) as the teleprompter does, each after the reply to the one before (a live
// session is paced by the answers in the same way). durationMicros is then the
// request's round trip.
#include "alignment/AlignmentPipeline.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "language/ChineseLanguagePack.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: align-replay --pack zh|en|ja --script FILE [--via-actor] < observations.jsonl\n");
    return 2;
}

QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

void writeLine(const QList<std::pair<const char *, QJsonValue>> &fields)
{
    QByteArray line = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        line += fields[i].first;
        line += "\":";
        line += jsonText(fields[i].second);
    }
    line += "}\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The English and Japanese packs carry the app's dictionaries, as the teleprompter builds them.
std::shared_ptr<AlignmentLanguagePack> packNamed(const QString &name)
{
    if (name == QLatin1String("ja")) {
        const std::shared_ptr<JapaneseDictProvider> dictionary = sharedJapaneseDictProvider();
        dictionary->loadJapaneseLexicon().waitForFinished();
        return std::make_shared<JapaneseLanguagePack>(AlignmentCostConfig{}, builtInJapaneseKanjiReadings(),
                                                      japaneseLexiconForPack(*dictionary));
    }
    if (name != QLatin1String("en"))
        return std::make_shared<ChineseLanguagePack>();
    const std::shared_ptr<CmuDictProvider> dictionary = sharedCmuDictProvider();
    dictionary->loadCmuDict().waitForFinished();
    return std::make_shared<EnglishLanguagePack>(AlignmentCostConfig{}, englishLexiconForPack(*dictionary));
}

void writeError(const QString &message)
{
    writeLine({{"error", message}});
}

// One input line: the observation read from it, or why it could not be used.
std::optional<SpeechObservation> readObservationLine(const std::string &line, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = parseError.error != QJsonParseError::NoError
                    ? QStringLiteral("invalid JSON: ") + parseError.errorString()
                    : QStringLiteral("a line must hold one JSON object");
        return std::nullopt;
    }
    return speechObservationFromJson(document.object(), &error);
}

template<typename T>
void waitFor(const ActorFuture<T> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lines of standard input, read on a thread of their own; next() runs the event loop while it
// waits for a line.
class StdinLines
{
public:
    StdinLines()
        : m_reader([this] {
              std::string line;
              while (std::getline(std::cin, line))
                  push(std::move(line), false);
              push({}, true);
          })
    {
    }
    ~StdinLines() { m_reader.join(); }

    bool next(std::string &line)
    {
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_lines.empty()) {
                    line = std::move(m_lines.front());
                    m_lines.pop_front();
                    return true;
                }
                if (m_ended)
                    return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

private:
    void push(std::string line, bool end)
    {
        {
            std::lock_guard lock(m_mutex);
            if (end)
                m_ended = true;
            else
                m_lines.push_back(std::move(line));
        }
        // Wakes the event loop of the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::deque<std::string> m_lines;
    bool m_ended = false;
    std::thread m_reader;
};

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("unknown failure");
}

int replayViaActor(const QString &scriptText, std::shared_ptr<const AlignmentLanguagePack> pack)
{
    const ScriptContent content = textPreprocessorProvider().preprocessScriptText(scriptText).content;
    AlignmentActorClient client(content, std::move(pack), AlignmentActorLimits{},
                                [](const AlignmentActorUnavailable &) {});
    const ActorFuture<AlignmentActorReply> session = client.beginActorSession(QStringLiteral("replay-session-1"), 0, 0);
    waitFor(session);
    if (futureFailure(session)) {
        std::fprintf(stderr, "align-replay: %s\n", qPrintable(failureText(futureFailure(session))));
        return 1;
    }

    // Standard input is read on a thread of its own, so the event loop takes each reply in as
    // soon as it arrives and durationMicros is the real round trip, not the input's pacing.
    StdinLines input;
    std::string text;
    while (input.next(text)) {
        QString error;
        const std::optional<SpeechObservation> observation = readObservationLine(text, error);
        if (!observation) {
            writeError(error);
            continue;
        }
        // As in a live session, the next observation goes out after the reply to this one.
        const qint64 sentAt = monotonicMicros();
        const ActorFuture<AlignmentActorReply> pending = client.sendObservation(*observation, sentAt);
        waitFor(pending);
        const qint64 measured = monotonicMicros() - sentAt;
        if (futureFailure(pending)) {
            writeError(failureText(futureFailure(pending)));
            continue;
        }
        const AlignmentActorReply &reply = pending.result();
        const qint64 duration = reply.diagnostic && reply.diagnostic->roundTripDurationMicros
                                    ? *reply.diagnostic->roundTripDurationMicros
                                    : measured;
        writeLine(
            {{"observationSequence", observation->observationSequence ? QJsonValue(*observation->observationSequence)
                                                                      : QJsonValue(QJsonValue::Null)},
             {"audioWindowEndSample", QJsonValue(observation->audioWindowEndSample)},
             {"lockedCharIndex", QJsonValue(reply.focus.lockedCharIndex)},
             {"partialEndIndex", QJsonValue(reply.focus.partialEndIndex)},
             {"predictedCharIndex", QJsonValue(reply.focus.predictedCharIndex)},
             {"totalChars", QJsonValue(reply.focus.totalChars)},
             {"verdict", reply.commitAccepted ? QStringLiteral("accepted") : QStringLiteral("rejected")},
             {"reason", reply.commitReason},
             {"durationMicros", QJsonValue(duration)}});
    }
    client.closeActor();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    debugLogSink = [](const QString &) {};
    QStringList args = app.arguments().mid(1);
    const bool viaActor = args.removeAll(QStringLiteral("--via-actor")) > 0;
    QString packName;
    QString scriptPath;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pack"))
            packName = args[i + 1];
        else if (args[i] == QLatin1String("--script"))
            scriptPath = args[i + 1];
        else
            return usage();
    }
    if (packName.isEmpty() || scriptPath.isEmpty() || args.size() != 4)
        return usage();
    if (packName != QLatin1String("zh") && packName != QLatin1String("en") && packName != QLatin1String("ja")) {
        std::fprintf(stderr, "align-replay: unknown language pack: %s\n", qPrintable(packName));
        return 2;
    }
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "align-replay: cannot read %s\n", qPrintable(scriptPath));
        return 1;
    }
    if (viaActor) {
        try {
            return replayViaActor(QString::fromUtf8(file.readAll()), packNamed(packName));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "align-replay: %s\n", error.what());
            return 1;
        }
    }
    std::unique_ptr<AlignmentPipeline> pipeline;
    try {
        pipeline = AlignmentPipeline::create(QString::fromUtf8(file.readAll()), packNamed(packName));
        pipeline->beginSession(QStringLiteral("replay-session-1"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "align-replay: %s\n", error.what());
        return 1;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            writeError(parseError.error != QJsonParseError::NoError
                           ? QStringLiteral("invalid JSON: ") + parseError.errorString()
                           : QStringLiteral("a line must hold one JSON object"));
            continue;
        }
        QString fieldError;
        const std::optional<SpeechObservation> observation = speechObservationFromJson(document.object(), &fieldError);
        if (!observation) {
            writeError(fieldError);
            continue;
        }
        try {
            const qint64 started = monotonicMicros();
            const AlignmentPipelineStep step = pipeline->observe(*observation, started);
            const qint64 duration = monotonicMicros() - started;
            const VisualFocusState &focus = step.decision.focus;
            writeLine({{"observationSequence", observation->observationSequence
                                                   ? QJsonValue(*observation->observationSequence)
                                                   : QJsonValue(QJsonValue::Null)},
                       {"audioWindowEndSample", QJsonValue(observation->audioWindowEndSample)},
                       {"lockedCharIndex", QJsonValue(focus.lockedCharIndex)},
                       {"partialEndIndex", QJsonValue(focus.partialEndIndex)},
                       {"predictedCharIndex", QJsonValue(focus.predictedCharIndex)},
                       {"totalChars", QJsonValue(focus.totalChars)},
                       {"verdict",
                        step.decision.verdict.isAccepted() ? QStringLiteral("accepted") : QStringLiteral("rejected")},
                       {"reason", step.decision.verdict.reason},
                       {"durationMicros", QJsonValue(duration)}});
        } catch (const std::exception &error) {
            writeError(QString::fromUtf8(error.what()));
        }
    }
    return 0;
}
