#pragma once
// sherpa-onnx's C API, opened by name at run time (never linked).
//
// Where the library is looked for, first match wins:
//  1. ORATELLE_SHERPA_ONNX_DIR, when set: only that folder;
//  2. the folder "sherpa-onnx" next to the running executable, then the executable's folder;
//  3. the folder "sherpa-onnx" next to the app's libraries (an installed app);
//  4. last, for an uninstalled build: its third-party folder (buildconfig::thirdPartyDir + "/sherpa-onnx");
//  5. the plain name, through the dynamic loader's search path.
// libonnxruntime.so must sit next to libsherpa-onnx-c-api.so (its RPATH is $ORIGIN).
#include "speech/decoder/SherpaOnnxApi.h"

#include <QString>
#include <QStringList>

struct SherpaOnnxFunctions {
    const SherpaOnnxOfflineRecognizer *(*createOfflineRecognizer)(const SherpaOnnxOfflineRecognizerConfig *) = nullptr;
    void (*destroyOfflineRecognizer)(const SherpaOnnxOfflineRecognizer *) = nullptr;
    const SherpaOnnxOfflineStream *(*createOfflineStream)(const SherpaOnnxOfflineRecognizer *) = nullptr;
    void (*destroyOfflineStream)(const SherpaOnnxOfflineStream *) = nullptr;
    void (*acceptWaveformOffline)(const SherpaOnnxOfflineStream *, int32_t, const float *, int32_t) = nullptr;
    void (*decodeOfflineStream)(const SherpaOnnxOfflineRecognizer *, const SherpaOnnxOfflineStream *) = nullptr;
    const SherpaOnnxOfflineRecognizerResult *(*getOfflineStreamResult)(const SherpaOnnxOfflineStream *) = nullptr;
    void (*destroyOfflineRecognizerResult)(const SherpaOnnxOfflineRecognizerResult *) = nullptr;
    const char *(*getVersionStr)() = nullptr;
};

class SherpaOnnxLibrary
{
public:
    static constexpr const char *fileName = "libsherpa-onnx-c-api.so";

    // The process-wide binding; loads on first success and stays loaded.
    static SherpaOnnxLibrary &instance();

    // Binds the functions; false (with errorString()) when the library or a symbol is missing.
    bool load();
    bool isLoaded() const { return m_loaded; }
    const SherpaOnnxFunctions &functions() const { return m_functions; }
    QString errorString() const { return m_error; }
    QString loadedPath() const { return m_path; }
    QString version() const;

    // The paths tried, in order (the last may be a bare file name).
    static QStringList candidatePaths();

private:
    bool m_loaded = false;
    void *m_handle = nullptr;
    SherpaOnnxFunctions m_functions;
    QString m_error;
    QString m_path;
};
