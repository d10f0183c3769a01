/*
 * Stands in for the surroundings of a decode worker, so that tests decide when time passes and
 * what a decode returns. The fake host records outgoing messages and timer calls, while the
 * backend hands out recognisers that read their texts from one shared script. Nothing here runs by
 * itself: the timer is merely noted, and a test has to call the worker's tick and move the clocks.
 */
#pragma once
// A decode worker host with a hand-driven clock and timer, and a scripted recogniser.
#include "speech/decoder/SherpaDecodeWorker.h"

#include <QByteArray>
#include <QVariantList>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

struct FakeDecodeWorkerHost : SherpaWorkerHost {
    QVariantList messages;
    QVariantList debugMessages;
    // The two clocks start far apart, so a mix-up of wall and steady time gives wildly wrong
    // results instead of passing unnoticed.
    qint64 wallUs = 1'700'000'000'000'000;
    qint64 steady = 5'000'000;
    bool timerActive = false;
    qint64 timerPeriodUs = 0;
    int timerStarts = 0;

    // Time passes on both clocks; a step of the system clock moves only wallUs.
    void advance(qint64 us)
    {
        wallUs += us;
        steady += us;
    }

    void sendMessage(const QCborMap &message) override { messages << message.toVariantMap(); }
    void sendDebugMessage(const QCborValue &message) override { debugMessages << message.toVariant(); }
    qint64 wallClockMicros() override { return wallUs; }
    qint64 steadyMicros() override { return steady; }
    // A restart overwrites the period and adds to the count, which lets a test tell a restart from
    // a timer that was left alone.
    void startTickTimer(qint64 periodUs) override
    {
        timerActive = true;
        timerPeriodUs = periodUs;
        ++timerStarts;
    }
    void cancelTickTimer() override { timerActive = false; }

    // Removes and returns the messages of one type, or the whole list when no type is given. The
    // others stay queued in their order.
    QVariantList take(const QString &type = QString())
    {
        QVariantList out, rest;
        for (const QVariant &m : messages)
            (type.isEmpty() || m.toMap().value("type").toString() == type ? out : rest) << m;
        messages = rest;
        return out;
    }
};

// Decoded texts come from a script: a function of the window, or a queue of texts.
struct DecodeScript {
    std::vector<QString> queue;
    std::function<QString(const std::vector<float> &)> function;
    // Filled in before the script can throw, so failed decodes are counted as well.
    std::vector<qint64> windowSizes;
    bool throwNext = false;
    FakeDecodeWorkerHost *host = nullptr;
    // Time one decode takes, added to the steady clock alone, and just when a host is set.
    qint64 decodeCostUs = 0;

    QString next(const std::vector<float> &samples)
    {
        windowSizes.push_back(qint64(samples.size()));
        if (host)
            host->steady += decodeCostUs;
        if (throwNext) {
            // Cleared before throwing, so a single decode fails and the next one works.
            throwNext = false;
            throw std::runtime_error("scripted failure");
        }
        if (function)
            return function(samples);
        // A queue that has run out gives empty texts, which the worker sees as empty decodes.
        if (queue.empty())
            return QString();
        QString text = queue.front();
        queue.erase(queue.begin());
        return text;
    }
};

struct ScriptedRecognizer : OfflineSpeechRecognizer {
    // Shared with the backend, so a test can change the script after the recogniser was created.
    std::shared_ptr<DecodeScript> script;
    explicit ScriptedRecognizer(std::shared_ptr<DecodeScript> s) : script(std::move(s)) {}
    QString decode(const std::vector<float> &samples, int) override { return script->next(samples); }
};

struct ScriptedBackend : OfflineRecognizerBackend {
    std::shared_ptr<DecodeScript> script = std::make_shared<DecodeScript>();
    bool bound = true;
    bool createFails = false;
    OfflineRecognizerSettings lastSettings;
    int creations = 0;

    void bind() override
    {
        if (!bound)
            throw SpeechWorkerError(QString::fromLatin1(speechLibraryNotBoundError));
    }
    std::unique_ptr<OfflineSpeechRecognizer> create(const OfflineRecognizerSettings &settings) override
    {
        // Noted before the failure check, so the settings of a refused creation can be read too.
        lastSettings = settings;
        if (createFails)
            throw SpeechWorkerError(QString::fromLatin1(recognizerCreationError));
        ++creations;
        return std::make_unique<ScriptedRecognizer>(script);
    }
};

// 16-bit little-endian PCM: a 440 Hz tone at the given amplitude, or silence.
inline QByteArray pcmTone(int samples, double amplitude = 0.3, int phaseOffset = 0)
{
    // The offset continues a tone across chunks: a second chunk of 3200 samples with offset 3200
    // carries on where the first one stopped.
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto value =
            qint16(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * 440.0 * (i + phaseOffset) / 16000.0)));
        bytes[2 * i] = char(value & 0xff);
        bytes[2 * i + 1] = char((value >> 8) & 0xff);
    }
    return bytes;
}

inline QByteArray pcmSilence(int samples)
{
    return QByteArray(samples * 2, '\0');
}
