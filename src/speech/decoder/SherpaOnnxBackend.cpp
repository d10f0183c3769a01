/*
 * Turns sherpa-onnx's C functions into the recognizer interface that the decoder uses. The library
 * is bound first, then a recognizer is created from checked model files and wrapped in an object
 * that owns the native handle. Each decode runs one window of samples through a stream of its own
 * and returns the text. Failures leave as SpeechWorkerError, and where a load or model check gives
 * details, these go to the log.
 */
#include "speech/decoder/SherpaOnnxBackend.h"

#include "core/Log.h"
#include "speech/decoder/SenseVoiceModelCheck.h"
#include "speech/decoder/SherpaOnnxLibrary.h"
#include "speech/decoder/SpeechLogTag.h"

#include <QFileInfo>
#include <cstring>

namespace {

// Windows shorter than one 25 ms analysis frame give the front end nothing to work on.
constexpr size_t minimumDecodableSamples = 400;

class SherpaOnnxRecognizer : public OfflineSpeechRecognizer
{
public:
    SherpaOnnxRecognizer(const SherpaOnnxFunctions &api, const SherpaOnnxOfflineRecognizer *recognizer)
        : m_api(api), m_recognizer(recognizer)
    {
    }
    // The wrapper is the owner of the native recognizer and gives it back through the same
    // function table that created it.
    ~SherpaOnnxRecognizer() override { m_api.destroyOfflineRecognizer(m_recognizer); }

    QString decode(const std::vector<float> &samples, int sampleRate) override
    {
        // 399 samples return an empty text without touching the library, while 400, which is 25 ms
        // at 16000 Hz, go on to be decoded.
        if (samples.size() < minimumDecodableSamples)
            return QString();
        // A new stream for each call keeps audio of an earlier window out of this result.
        const SherpaOnnxOfflineStream *stream = m_api.createOfflineStream(m_recognizer);
        if (!stream)
            throw SpeechWorkerError(QStringLiteral("Failed to create offline stream"));
        m_api.acceptWaveformOffline(stream, sampleRate, samples.data(), int32_t(samples.size()));
        m_api.decodeOfflineStream(m_recognizer, stream);
        const SherpaOnnxOfflineRecognizerResult *result = m_api.getOfflineStreamResult(stream);
        // The text belongs to the result, so it is copied into a QString before the result is
        // destroyed. A missing result or text becomes an empty string, not an error.
        const QString text = result && result->text ? QString::fromUtf8(result->text) : QString();
        if (result)
            m_api.destroyOfflineRecognizerResult(result);
        m_api.destroyOfflineStream(stream);
        return text;
    }

private:
    // Refers to the table inside the process-wide library object, so that object has to outlive
    // every recognizer.
    const SherpaOnnxFunctions &m_api;
    const SherpaOnnxOfflineRecognizer *m_recognizer;
};

} // namespace

bool SherpaOnnxBackend::modelCheckSkipped()
{
    // An unset or non-numeric variable reads as 0, so "true" does not skip the check but "1" does.
    return qEnvironmentVariableIntValue("ORATELLE_SHERPA_SKIP_MODEL_CHECK") == 1;
}

// Can be repeated: once the library is loaded, load() returns at once. The loader's details are
// logged, while the caller gets the fixed error text.
void SherpaOnnxBackend::bind()
{
    SherpaOnnxLibrary &library = SherpaOnnxLibrary::instance();
    if (!library.load()) {
        logWarning(QStringLiteral("sherpa-onnx could not be loaded: ") + library.errorString(), speechTag);
        throw SpeechWorkerError(QString::fromLatin1(speechLibraryNotBoundError));
    }
}

// Does not load the library itself, so bind() must have succeeded before; otherwise it throws.
std::unique_ptr<OfflineSpeechRecognizer> SherpaOnnxBackend::create(const OfflineRecognizerSettings &settings)
{
    SherpaOnnxLibrary &library = SherpaOnnxLibrary::instance();
    if (!library.isLoaded())
        throw SpeechWorkerError(QString::fromLatin1(speechLibraryNotBoundError));
    if (!modelCheckSkipped()) {
        const QString problem = checkSenseVoiceModel(settings.modelFilePath, settings.tokensFilePath);
        if (!problem.isEmpty()) {
            logWarning(QStringLiteral("Sherpa model refused: ") + problem, speechTag);
            throw SpeechWorkerError(QString::fromLatin1(recognizerCreationError));
        }
    }

    // The config stores bare pointers into these byte arrays, so they are named locals that live
    // until the create call has returned. Temporaries would leave the pointers dangling.
    const QByteArray model = QFileInfo(settings.modelFilePath).absoluteFilePath().toUtf8();
    const QByteArray tokens = QFileInfo(settings.tokensFilePath).absoluteFilePath().toUtf8();
    const QByteArray language = settings.language.toUtf8();
    SherpaOnnxOfflineRecognizerConfig config;
    // Unused model paths must be null and unused numbers zero, since the library reads the whole
    // struct and would take leftover stack bytes for settings.
    std::memset(&config, 0, sizeof config);
    config.feat_config.sample_rate = 16000;
    config.feat_config.feature_dim = 80;
    config.model_config.sense_voice.model = model.constData();
    config.model_config.sense_voice.language = language.constData();
    config.model_config.sense_voice.use_itn = 0;
    config.model_config.tokens = tokens.constData();
    config.model_config.num_threads = 2;
    config.model_config.debug = 0;
    config.model_config.provider = "cpu";
    config.model_config.modeling_unit = "cjkchar";
    config.decoding_method = "greedy_search";

    const SherpaOnnxOfflineRecognizer *recognizer = library.functions().createOfflineRecognizer(&config);
    if (!recognizer)
        throw SpeechWorkerError(QString::fromLatin1(recognizerCreationError));
    return std::make_unique<SherpaOnnxRecognizer>(library.functions(), recognizer);
}
