#pragma once
// The parameters a decode worker is initialised with, and their request payload.
#include "speech/decoder/DecodeProfileConfig.h"

#include <QString>
#include <QVariantMap>

struct SherpaWorkerInitConfig {
    QString modelFilePath;
    QString tokensFilePath;
    QString language;
    int sampleRate = 16000;
    int maxBufferSeconds = 8;
    RealtimeDecodeProfile initialProfile = RealtimeDecodeProfile::normal;
    DecodeTuningConfig tuningConfig;
    // A worker process has no ports to hand over: when set, its debug messages come
    // back to the client (SherpaDecodeWorkerClient::debugMessage).
    bool debugLifecyclePort = false;
    bool skipRecognizerInitializationForTesting = false;

    QVariantMap toPayload() const;
};
