#pragma once
// The recogniser's platform for tests that listen for real: the tiny test model in place of the
// installed one, espeak-ng's "hello world" as the microphone and the decode worker process.
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/RecognizerWorkerClient.h"

#include <QFileInfo>

namespace recordedspeech {

inline const QString dataDir = QStringLiteral(SPEECH_TEST_DATA_DIR);

// False when the test model or the decode worker is not built.
inline bool available()
{
    return QFileInfo::exists(dataDir + QStringLiteral("/good/model.int8.onnx")) &&
           QFileInfo(QStringLiteral(DECODE_WORKER_PROGRAM)).isExecutable();
}

// The WAV plays on wavTimers; supportDirectory stands in for the application-data folder.
inline ProviderOverride recognizerOverride(TimerScheduler &wavTimers, const QString &supportDirectory)
{
    return recognizerEnvironmentProvider.overrideWithValue([&wavTimers, supportDirectory] {
        SherpaRecognizerEnvironment env = SherpaRecognizerEnvironment::system();
        env.modelDescriptor.resolveAppAssetsDir = [](const QString &) {
            return std::optional<QString>(dataDir + QStringLiteral("/good"));
        };
        env.modelDescriptor.applicationSupportDirectory = [supportDirectory] { return supportDirectory; };
        env.createRecorder = [&wavTimers] {
            return std::make_shared<WavFileAudioRecorder>(dataDir + QStringLiteral("/hello-world-16k.wav"), wavTimers,
                                                          40, 20);
        };
        env.createWorkerClient = [] {
            auto worker = std::make_shared<ProcessRecognizerWorkerClient>();
            worker->client().setWorkerProgram(QStringLiteral(DECODE_WORKER_PROGRAM));
            return worker;
        };
        return env;
    });
}

} // namespace recordedspeech
