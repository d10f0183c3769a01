// follow-replay --script FILE [--speech-language CODE] [--wav FILE --model DIR]
//
// Loads the script into the voice-follow controller as the prompter does (wait for any
// teardown, reset the alignment session, load), with the speech-language setting
// ("system" unless given) in a preferences store of its own, then replays speech:
//
// - without --wav, stdin lines: an observation in align-replay's JSON form, or a command
//   {"command":"sync","charIndex":N}, {"command":"reset"}, {"command":"stop"} (keeps the
//   highlight) or {"command":"drag","active":bool}. Observations go to the controller's
//   observation handling (non-final ones also to its recognised-text handling), each after
//   the reply to the one before, as a live recogniser's results arrive while the alignment
//   keeps up (sent all at once, all but the last would be coalesced); a command first
//   waits until every earlier request has been answered.
// - with --wav, the real speech session plays the file (any WAV, converted by sox)
//   through the decode worker with the model in DIR; partials and speech activity reach
//   the controller as on the prompter screen.
//
// Output: one JSON line per change of the visual focus (source, revision,
// lockedCharIndex, partialEndIndex, predictedCharIndex, totalChars); a line that cannot
// be used gets {"error": "..."}; after the last reply one {"summary": {...}} line, which
// also says how many observations were coalesced (answered without a decision because a
// newer one was waiting).
// Exit codes: 0 done, 1 load failed, 2 bad arguments, 3 speech session failed.
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/RecognizerWorkerClient.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/VoiceFollowController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: follow-replay --script FILE [--speech-language CODE] [--wav FILE --model DIR]"
                         " < observations.jsonl\n");
    return 2;
}

void writeJson(const QJsonObject &object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Keeps the documented key order (QJsonObject sorts its keys).
void writeFocusLine(VisualFocusUpdateSource source, int revision, const VisualFocusState &focus)
{
    const QByteArray line = QStringLiteral("{\"source\":\"%1\",\"revision\":%2,\"lockedCharIndex\":%3,"
                                           "\"partialEndIndex\":%4,\"predictedCharIndex\":%5,\"totalChars\":%6}\n")
                                .arg(visualFocusUpdateSourceName(source))
                                .arg(revision)
                                .arg(focus.lockedCharIndex)
                                .arg(focus.partialEndIndex)
                                .arg(focus.predictedCharIndex)
                                .arg(focus.totalChars)
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void writeError(const QString &message)
{
    writeJson(QJsonObject{{QStringLiteral("error"), message}});
}

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Waits for future; false (with the error on stderr) when it failed.
bool succeeded(QFuture<void> future)
{
    spinUntil([&] { return future.isFinished(); });
    try {
        async_detail::checkFinished(future);
        return true;
    } catch (...) {
        std::fprintf(stderr, "follow-replay: %s\n", qPrintable(errorText(std::current_exception())));
        return false;
    }
}

// Every request of the controller answered (and the replies applied).
void waitForReplies(VoiceFollowController &controller)
{
    spinUntil([&] {
        const auto client = controller.actorClient();
        return controller.pendingActorRequestCount() == 0 && (!client || client->pendingRequestCount() == 0);
    });
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void writeSummary(ProviderContainer &container, VoiceFollowController &controller)
{
    FollowLatencyTrace &trace = controller.trace();
    QJsonObject outcomes;
    for (int i = 0; i < teleprompterFollowOutcomeCount; ++i) {
        const auto outcome = TeleprompterFollowOutcome(i);
        if (trace.outcomeCount(outcome) > 0)
            outcomes.insert(teleprompterFollowOutcomeName(outcome), trace.outcomeCount(outcome));
    }
    QJsonObject pairs;
    for (const FollowLatencyTrace::StagePair &pair : trace.stagePairs()) {
        pairs.insert(teleprompterTraceStageName(pair.from) + QStringLiteral("->") + teleprompterTraceStageName(pair.to),
                     QJsonObject{{QStringLiteral("count"), pair.ring->count()},
                                 {QStringLiteral("medianMicros"), pair.ring->median()}});
    }
    const std::optional<RealtimeDecodeProfile> profile = controller.steering().currentDecodeProfile();
    const QJsonObject summary{
        {QStringLiteral("health"), alignmentActorHealthName(container.read(alignmentActorHealthProvider))},
        {QStringLiteral("lockedCharIndex"), container.read(alignmentFocusProvider).lockedCharIndex},
        {QStringLiteral("outcomes"), outcomes},
        {QStringLiteral("coalesced"), trace.outcomeCount(TeleprompterFollowOutcome::coalesced)},
        {QStringLiteral("staleEvents"), trace.staleEvents()},
        {QStringLiteral("decodeProfile"), profile ? QJsonValue(enumName(*profile)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("stagePairs"), pairs},
    };
    writeJson(QJsonObject{{QStringLiteral("summary"), summary}});
}

// One stdin line: an observation or a command.
void replayLine(const std::string &text, VoiceFollowController &controller)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        writeError(parseError.error != QJsonParseError::NoError
                       ? QStringLiteral("invalid JSON: ") + parseError.errorString()
                       : QStringLiteral("a line must hold one JSON object"));
        return;
    }
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("command"))) {
        QString error;
        const std::optional<SpeechObservation> observation = speechObservationFromJson(object, &error);
        if (!observation) {
            writeError(error);
            return;
        }
        controller.ingestObservationForAlignment(*observation);
        if (!observation->isFinal)
            controller.handleRecognizedText(*observation);
        waitForReplies(controller);
        return;
    }
    const QString command = object.value(QStringLiteral("command")).toString();
    if (command == QLatin1String("sync")) {
        const QJsonValue index = object.value(QStringLiteral("charIndex"));
        if (!index.isDouble() || index.toDouble() != double(qint64(index.toDouble()))) {
            writeError(QStringLiteral("sync needs a whole charIndex"));
            return;
        }
        waitForReplies(controller);
        controller.syncToCharIndex(qint64(index.toDouble()));
    } else if (command == QLatin1String("reset")) {
        waitForReplies(controller);
        controller.resetFollowPosition();
    } else if (command == QLatin1String("stop")) {
        waitForReplies(controller);
        controller.stopListeningKeepHighlight();
    } else if (command == QLatin1String("drag")) {
        const QJsonValue active = object.value(QStringLiteral("active"));
        if (!active.isBool()) {
            writeError(QStringLiteral("drag needs a boolean active"));
            return;
        }
        waitForReplies(controller);
        controller.setUserDragging(active.toBool(), !active.toBool());
    } else {
        writeError(QStringLiteral("unknown command: ") + command);
    }
}

// Converts any WAV to 16 kHz mono 16-bit PCM with sox; empty on failure.
QString convertWav(const QString &input, const QString &output)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {input, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                      QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                      QStringLiteral("-e"), QStringLiteral("signed-integer"), output});
    if (!sox.waitForFinished(60000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0) {
        std::fprintf(stderr, "follow-replay: sox could not convert the file: %s\n",
                     sox.readAllStandardError().constData());
        return QString();
    }
    return output;
}

int replayWav(ProviderContainer &container, VoiceFollowController &controller,
              std::shared_ptr<WavFileAudioRecorder> *recorder)
{
    const std::shared_ptr<SpeechProvider> speech = container.read(speechProvider);
    const std::weak_ptr<VoiceFollowController> weak = controller.shared_from_this();
    speech->addPartialListener(&controller, [weak](const SpeechObservation &observation) {
        if (const auto c = weak.lock())
            c->handleRecognizedText(observation);
    });
    speech->addSpeechActivityListener(&controller, [weak](bool active) {
        if (const auto c = weak.lock())
            c->onSpeechActivity(active);
    });
    if (!succeeded(speech->startListening()))
        return 3;
    spinUntil([&] {
        return (*recorder && (*recorder)->finishedPlaying()) ||
               container.read(speechRecognitionStateProvider) == SpeechRecognitionState::error;
    });
    if (container.read(speechRecognitionStateProvider) == SpeechRecognitionState::error) {
        std::fprintf(stderr, "follow-replay: %s\n",
                     qPrintable(container.read(speechErrorMessageProvider).value_or(QStringLiteral("speech failed"))));
        return 3;
    }
    // Let the last decodes come back before stopping.
    QDeadlineTimer linger(1500);
    spinUntil([&] { return linger.hasExpired(); });
    const QFuture<void> stopped = speech->stopRecognition();
    spinUntil([&] { return stopped.isFinished(); });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    debugLogSink = [](const QString &) {};
    const QStringList args = app.arguments().mid(1);
    QString scriptPath;
    QString language = QStringLiteral("system");
    QString wavPath;
    QString modelDir;
    if (args.size() % 2 != 0)
        return usage();
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--script"))
            scriptPath = args[i + 1];
        else if (args[i] == QLatin1String("--speech-language"))
            language = args[i + 1];
        else if (args[i] == QLatin1String("--wav"))
            wavPath = args[i + 1];
        else if (args[i] == QLatin1String("--model"))
            modelDir = args[i + 1];
        else
            return usage();
    }
    if (scriptPath.isEmpty() || wavPath.isEmpty() != modelDir.isEmpty())
        return usage();
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "follow-replay: cannot read %s\n", qPrintable(scriptPath));
        return 2;
    }
    const QString scriptText = QString::fromUtf8(scriptFile.readAll());

    QTemporaryDir home;
    QString wav;
    if (!wavPath.isEmpty()) {
        wav = convertWav(wavPath, home.filePath(QStringLiteral("speech-16k.wav")));
        if (wav.isEmpty())
            return 2;
    }

    // A preferences store of its own: the user's settings stay untouched.
    auto store = std::make_shared<PreferencesStore>(home.filePath(QStringLiteral("prefs.json")));
    QtTimerScheduler wavTimers;
    auto recorder = std::make_shared<std::shared_ptr<WavFileAudioRecorder>>();
    std::vector<ProviderOverride> overrides{sharedPreferencesProvider.overrideWithValue(store)};
    if (!wav.isEmpty()) {
        const QString model = QDir(modelDir).absolutePath();
        const QString support = home.filePath(QStringLiteral("support"));
        overrides.push_back(
            recognizerEnvironmentProvider.overrideWithValue([&wavTimers, recorder, wav, model, support] {
                SherpaRecognizerEnvironment env = SherpaRecognizerEnvironment::system();
                env.modelDescriptor.resolveAppAssetsDir = [model](const QString &) {
                    return std::optional<QString>(model);
                };
                env.modelDescriptor.applicationSupportDirectory = [support] { return support; };
                env.createRecorder = [&wavTimers, recorder, wav] {
                    *recorder = std::make_shared<WavFileAudioRecorder>(wav, wavTimers, 40, 20);
                    return *recorder;
                };
                return env;
            }));
    }
    ProviderContainer container(overrides);
    container.notifier(settingsProvider)->setSpeechLanguage(language);

    const std::shared_ptr<VoiceFollowController> controller = container.read(voiceFollowControllerProvider);
    ProviderSubscription focusLines = container.listen(visualFocusProvider, [&](const VisualFocusState &,
                                                                                const VisualFocusState &next) {
        writeFocusLine(container.read(visualFocusSourceProvider), container.read(visualFocusRevisionProvider), next);
    });

    const QFuture<void> teardown = controller->awaitPendingTeardown();
    spinUntil([&] { return teardown.isFinished(); });
    controller->resetAlignmentSession();
    if (!succeeded(controller->loadScriptForAlignment(scriptText)))
        return 1;

    int exitCode = 0;
    if (wav.isEmpty()) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (QString::fromStdString(line).trimmed().isEmpty())
                continue;
            replayLine(line, *controller);
            QCoreApplication::processEvents();
        }
    } else {
        exitCode = replayWav(container, *controller, recorder.get());
    }
    waitForReplies(*controller);
    if (exitCode == 0)
        writeSummary(container, *controller);
    focusLines.close();
    controller->dispose();
    if (!wav.isEmpty()) {
        // The recogniser (and its worker process) goes before the container.
        const QFuture<std::shared_ptr<SpeechRecognizer>> build = container.read(recognizerProvider);
        if (build.isFinished() && build.resultCount() > 0) {
            const QFuture<void> disposed = build.result()->dispose();
            spinUntil([&] { return disposed.isFinished(); });
        }
    }
    return exitCode;
}
