#pragma once
// The real recogniser backend: sherpa-onnx's offline SenseVoice recogniser.
#include "speech/decoder/OfflineSpeechRecognizer.h"

class SherpaOnnxBackend : public OfflineRecognizerBackend
{
public:
    void bind() override;
    std::unique_ptr<OfflineSpeechRecognizer> create(const OfflineRecognizerSettings &settings) override;
    // Test hook (ORATELLE_SHERPA_SKIP_MODEL_CHECK=1): hands unchecked files to the library.
    static bool modelCheckSkipped();
};
