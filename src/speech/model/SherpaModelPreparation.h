#pragma once
// The SenseVoice model as two plain files on disk. Where the packaged assets already lie as
// files the model is used in place; otherwise it is copied once out of the asset bundle into
// the application-support directory, verified, moved into place by a rename and recorded with
// a manifest, so later starts find it ready.
#include "core/AsyncSupport.h"
#include "speech/model/AssetBundle.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct PreparedSherpaModel {
    QString modelId;
    QString modelFilePath;
    QString tokensFilePath;

    friend bool operator==(const PreparedSherpaModel &, const PreparedSherpaModel &) = default;
};

// The model that ships with the app, and the platform operations used to find or prepare it.
// The operations may run on a pool thread.
struct SherpaModelDescriptor {
    QString modelId;
    QString assetBasePath;
    // The application-support directory; throws when the platform has none.
    std::function<QString()> applicationSupportDirectory;
    // The packaged folder of a relative asset path when the assets lie as files.
    std::function<std::optional<QString>(const QString &relativePath)> resolveAppAssetsDir;
    std::shared_ptr<const AssetBundle> assetBundle;
    // Where the user is told to put the model files when none are found: the first folder the
    // packaged model is looked for in.
    QString modelSearchFolder;

    // The shipped SenseVoice model, the platform's application-data location and the
    // installed asset folder.
    static SherpaModelDescriptor bundled();
};

// No model files anywhere: neither packaged as files nor in the asset bundle.
class SpeechModelMissingError : public SpeechError
{
public:
    SpeechModelMissingError(const QString &message, QString searchFolder)
        : SpeechError(message), m_searchFolder(std::move(searchFolder))
    {
    }
    const QString &searchFolder() const { return m_searchFolder; }

private:
    QString m_searchFolder;
};

inline constexpr char sherpaModelId[] = "sensevoice-zh-en-ja-ko-yue-int8-2024-07-17";
inline constexpr char sherpaAssetBasePath[] = "assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17";
inline constexpr char sherpaModelFileName[] = "model.int8.onnx";
inline constexpr char sherpaTokensFileName[] = "tokens.txt";
inline constexpr char sherpaManifestFileName[] = "manifest.json";

// The platform's application-support directory (QStandardPaths::AppDataLocation).
QString platformApplicationSupportDirectory();

QString preparedModelDirectory(const QString &supportDirectory);
QString stagingRootDirectory(const QString &supportDirectory);
QString stagingDirectory(const QString &supportDirectory, const QString &modelId);

// Prepares the model on a pool thread; fails with SpeechError.
QFuture<PreparedSherpaModel> prepareSherpaModel(const SherpaModelDescriptor &descriptor);
// The same work on the calling thread.
PreparedSherpaModel prepareSherpaModelNow(const SherpaModelDescriptor &descriptor);

std::optional<PreparedSherpaModel> findModelInAppBundle(const SherpaModelDescriptor &descriptor);
std::optional<PreparedSherpaModel> readPreparedModelManifest(const QString &directory, const QString &modelId);
void writeModelManifest(const QString &directory, const SherpaModelDescriptor &descriptor);
void verifyPreparedModel(const QString &directory);
// Streams every asset under the descriptor's base path into destination.
void copyModelAssets(const SherpaModelDescriptor &descriptor, const QString &destination);
