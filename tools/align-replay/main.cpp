// align-replay --pack zh|en|ja --script FILE < observations.jsonl
//
// Reads one observation per line (the JSON form of a speech observation, in arrival
// order), runs each through the alignment pipeline in process (ledger ingest,
// decision, application; real clock, 50 ms budget) and writes one JSON object per
// input line: observationSequence, audioWindowEndSample, lockedCharIndex,
// partialEndIndex, predictedCharIndex, totalChars, verdict, reason, durationMicros.
// A line that cannot be used gets {"error": "..."} and the run goes on.
#include "alignment/AlignmentPipeline.h"
#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "language/ChineseLanguagePack.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: align-replay --pack zh|en|ja --script FILE < observations.jsonl\n");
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

// The English pack carries the app's dictionary, as the teleprompter builds it.
std::shared_ptr<AlignmentLanguagePack> packNamed(const QString &name)
{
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    debugLogSink = [](const QString &) {};
    const QStringList args = app.arguments().mid(1);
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
    if (packName != QLatin1String("zh") && packName != QLatin1String("en")) {
        if (packName == QLatin1String("ja"))
            std::fprintf(stderr, "align-replay: the %s language pack is not available.\n", qPrintable(packName));
        else
            std::fprintf(stderr, "align-replay: unknown language pack: %s\n", qPrintable(packName));
        return 2;
    }
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "align-replay: cannot read %s\n", qPrintable(scriptPath));
        return 1;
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
            writeError(parseError.error != QJsonParseError::NoError ? QStringLiteral("invalid JSON: ") + parseError.errorString()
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
                       {"verdict", step.decision.verdict.isAccepted() ? QStringLiteral("accepted")
                                                                      : QStringLiteral("rejected")},
                       {"reason", step.decision.verdict.reason},
                       {"durationMicros", QJsonValue(duration)}});
        } catch (const std::exception &error) {
            writeError(QString::fromUtf8(error.what()));
        }
    }
    return 0;
}
