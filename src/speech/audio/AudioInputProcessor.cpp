/*
 * Runs captured PCM through WebRTC noise suppression and gain control, one 10 ms frame at a time.
 * configure has to come before a capture's samples: it fixes the frame size and decides whether
 * the module is used at all. processFrames then rewrites the buffer in place, or just reports the
 * whole frames when processing is off, so the caller's buffering works alike in both cases.
 */
#include "speech/audio/AudioInputProcessor.h"

#include "core/Log.h"
#include "speech/decoder/SpeechLogTag.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <atomic>
#include <cstring>

namespace {

// The sample rates configure accepts for the module.
bool nativeRate(int rate)
{
    return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000;
}

void noteNoFarEnd()
{
    // exchange returns the previous value, so one call per process logs, even if several threads
    // arrive together.
    static std::atomic_bool logged{false};
    if (!logged.exchange(true))
        logWarning(QStringLiteral("Echo cancellation has no far-end signal to cancel (the app plays no sound); "
                                  "capturing without it"),
                   speechTag);
}
} // namespace

AudioInputProcessor::AudioInputProcessor()
    : m_processing(webrtc::AudioProcessing::Create()), m_frame(std::make_unique<webrtc::AudioFrame>())
{
    // Digital gain only: the capture device's own level is the sound server's to set.
    m_processing->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
    m_processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
}

AudioInputProcessor::~AudioInputProcessor() = default;

void AudioInputProcessor::configure(const RecordConfig &config)
{
    // Cleared first, so every early return below leaves the samples passing through unprocessed.
    m_active = false;
    const int channels = config.numChannels;
    // Two bytes per sample: 16000 Hz mono gives 160 * 1 * 2 = 320 bytes, 48000 Hz stereo 480 * 2 *
    // 2 = 1920. The lower bounds keep the result above zero, as processFrames divides by it.
    m_frameBytes = qsizetype(std::max(config.sampleRate, 100) / 100) * std::max(channels, 1) * 2;
    if (config.echoCancel)
        noteNoFarEnd();
    if (!config.noiseSuppress && !config.autoGain)
        return;
    if (!nativeRate(config.sampleRate) || (channels != 1 && channels != 2)) {
        logWarning(QStringLiteral("Audio input processing cannot take %1 Hz with %2 channels; capturing unprocessed "
                                  "audio")
                       .arg(config.sampleRate)
                       .arg(channels),
                   speechTag);
        return;
    }
    const auto layout = channels == 1 ? webrtc::AudioProcessing::kMono : webrtc::AudioProcessing::kStereo;
    // Both switches are set either way, so one left on by an earlier capture is turned off again.
    m_processing->noise_suppression()->Enable(config.noiseSuppress);
    m_processing->gain_control()->Enable(config.autoGain);
    const int status =
        m_processing->Initialize(config.sampleRate, config.sampleRate, config.sampleRate, layout, layout, layout);
    if (status != webrtc::AudioProcessing::kNoError) {
        logWarning(QStringLiteral("Audio input processing could not start (error %1); capturing unprocessed audio")
                       .arg(status),
                   speechTag);
        return;
    }
    m_sampleRate = config.sampleRate;
    m_channels = channels;
    m_active = true;
}

qsizetype AudioInputProcessor::processFrames(char *pcm, qsizetype size)
{
    // With 320-byte frames, 1000 bytes give 960; the caller keeps the other 40 and offers them
    // again with more data behind them.
    const qsizetype whole = size - size % m_frameBytes;
    if (!m_active)
        return whole;
    for (qsizetype offset = 0; offset < whole; offset += m_frameBytes) {
        m_frame->sample_rate_hz_ = m_sampleRate;
        m_frame->num_channels_ = m_channels;
        m_frame->samples_per_channel_ = size_t(m_sampleRate / 100);
        std::memcpy(m_frame->data_, pcm + offset, size_t(m_frameBytes));
        // A frame the module refuses is passed on as it came.
        if (m_processing->ProcessStream(m_frame.get()) == webrtc::AudioProcessing::kNoError)
            std::memcpy(pcm + offset, m_frame->data_, size_t(m_frameBytes));
    }
    return whole;
}
