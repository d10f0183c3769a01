#pragma once
// Cleans captured microphone samples before they are decoded: noise suppression and automatic
// gain through the WebRTC audio processing module (the one the desktop's sound servers use).
// It works on whole 10 ms frames of 16-bit PCM, in place; with every switch off it leaves the
// samples untouched.
//
// Echo cancellation needs the far-end signal (what the app itself plays to the speakers) to
// subtract; the app plays nothing, so the switch is accepted and logged but has nothing to
// cancel against.
#include "speech/audio/AudioRecorder.h"

#include <memory>

namespace webrtc {
class AudioFrame;
class AudioProcessing;
} // namespace webrtc

class AudioInputProcessor
{
public:
    AudioInputProcessor();
    ~AudioInputProcessor();
    AudioInputProcessor(const AudioInputProcessor &) = delete;
    AudioInputProcessor &operator=(const AudioInputProcessor &) = delete;

    // Takes the switches and the format of a new capture; adaptive state of an earlier capture
    // is dropped. A format the module cannot take (a rate other than 8, 16, 32 or 48 kHz) leaves
    // the samples unprocessed, with a warning.
    void configure(const RecordConfig &config);
    // Whether frames are changed at all under the current configuration.
    bool isActive() const { return m_active; }
    // Bytes of one 10 ms frame of the configured format.
    qsizetype frameBytes() const { return m_frameBytes; }

    // Processes the whole frames at the start of pcm (16-bit native-endian samples) and
    // returns how many bytes that was; a partial frame at the end is left for a later call.
    qsizetype processFrames(char *pcm, qsizetype size);

private:
    std::unique_ptr<webrtc::AudioProcessing> m_processing;
    std::unique_ptr<webrtc::AudioFrame> m_frame;
    bool m_active = false;
    int m_sampleRate = 16000;
    int m_channels = 1;
    qsizetype m_frameBytes = 320;
};
