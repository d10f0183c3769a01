#pragma once
// The recogniser interface the speech session drives: initialise, start, stop, dispose, the
// decode profile and suspension, and two streams (signals): recognition results and speech
// activity. Start, stop and prewarm of one recogniser run one after another on its operation
// chain. Recognisers are shared (std::shared_ptr) and have no QObject parent.
#include "core/AsyncSupport.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>

class SpeechRecognizer : public QObject, public std::enable_shared_from_this<SpeechRecognizer>
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual SpeechRecognitionState recognitionState() const = 0;
    virtual QFuture<void> ensureInitialized() = 0;
    virtual QFuture<void> startStream() = 0;
    virtual QFuture<void> stopStream() = 0;
    // Single flight: every call returns the first call's future.
    virtual QFuture<void> dispose() = 0;
    virtual QFuture<void> applyDecodeProfile(RealtimeDecodeProfile profile) = 0;
    virtual QFuture<void> applySuspended(bool suspended) = 0;
    // True once dispose closed the two streams.
    virtual bool streamsClosed() const = 0;

    // Runs operation after every operation queued before it, whatever their outcome; the
    // future gives the operation's own outcome.
    QFuture<void> enqueueRecognizerOp(std::function<QFuture<void>()> operation);
    QFuture<void> enqueueStart();
    QFuture<void> enqueueStop();

signals:
    void observation(const SpeechObservation &observation);
    // An error of the audio stream or of the worker.
    void observationError(const QString &message);
    void speechActivity(bool active);

protected:
    // Later operations no longer wait behind one that may hang.
    void resetOperationChain();

private:
    QFuture<void> m_operationChain = readyFuture();
};
