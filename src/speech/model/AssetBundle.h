#pragma once
// The app's packaged assets: a folder (the asset base directory) that holds the `assets/`
// tree and "AssetManifest.json", a JSON object whose keys are the asset keys such as
// "assets/models/cmudict/cmudict.json". The build writes the manifest over the folder.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class AssetBundle
{
public:
    virtual ~AssetBundle() = default;
    // The text of "AssetManifest.json"; none when it cannot be read.
    virtual std::optional<QByteArray> loadManifest() const = 0;
    // Opens one asset for streaming reads; none (and *error set) when it cannot be opened.
    virtual std::unique_ptr<QIODevice> openAsset(const QString &key, QString *error) const = 0;
};

// Reads assets below a base directory; an empty one means assetBaseDirectory() at each call.
class FileAssetBundle final : public AssetBundle
{
public:
    explicit FileAssetBundle(QString baseDirectory = QString()) : m_baseDirectory(std::move(baseDirectory)) {}

    std::optional<QByteArray> loadManifest() const override;
    std::unique_ptr<QIODevice> openAsset(const QString &key, QString *error) const override;
    QString baseDirectory() const;

private:
    QString m_baseDirectory;
};

inline constexpr char assetManifestFileName[] = "AssetManifest.json";

// The manifest keys that start with prefix + "/", in ascending order; empty when none match
// or the manifest cannot be read or decoded.
QStringList listAppAssets(const AssetBundle &bundle, const QString &prefix);

// The first of appAssetBaseCandidates() + "/" + relativePath that exists as a directory; none
// when none does.
std::optional<QString> resolveAppAssetsDir(const QString &relativePath);
