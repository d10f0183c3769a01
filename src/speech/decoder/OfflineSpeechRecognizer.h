#pragma once
// The whole-utterance recogniser the decode worker runs its windows through, and
// the backend that binds the speech library and creates recognisers. The worker
// only sees these interfaces, so its schedule can be driven by a scripted decoder.
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

// An error whose text travels to the client as the reply's "message".
class SpeechWorkerError : public std::runtime_error
{
public:
    explicit SpeechWorkerError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct OfflineRecognizerSettings {
    QString modelFilePath;
    QString tokensFilePath;
    QString language;
    int sampleRate = 16000;
};

class OfflineSpeechRecognizer
{
public:
    virtual ~OfflineSpeechRecognizer() = default;
    // Decodes one window of float samples in [-1, 1]; returns the recognised text.
    virtual QString decode(const std::vector<float> &samples, int sampleRate) = 0;
};

class OfflineRecognizerBackend
{
public:
    virtual ~OfflineRecognizerBackend() = default;
    // Throws "Please initialize sherpa-onnx first" when the library cannot be bound.
    virtual void bind() = 0;
    // Throws "Failed to create offline recognizer. Please check your config" on bad files.
    virtual std::unique_ptr<OfflineSpeechRecognizer> create(const OfflineRecognizerSettings &settings) = 0;
};

inline const char *const speechLibraryNotBoundError = "Please initialize sherpa-onnx first";
inline const char *const recognizerCreationError = "Failed to create offline recognizer. Please check your config";
