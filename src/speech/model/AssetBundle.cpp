/*
 * Reads the app's packaged assets from a folder on disk and looks up names in its manifest. A key
 * from listAppAssets, which parses the bytes that loadManifest returns, can be handed to
 * openAsset, which opens that file for streaming. resolveAppAssetsDir goes round the manifest and
 * looks for a real directory instead. Failures come back as an empty value, and openAsset adds a
 * text when the caller passes an error pointer.
 */
#include "speech/model/AssetBundle.h"

#include "language/lexicon/LexiconAssets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

QString FileAssetBundle::baseDirectory() const
{
    return m_baseDirectory.isEmpty() ? assetBaseDirectory() : m_baseDirectory;
}

std::optional<QByteArray> FileAssetBundle::loadManifest() const
{
    QFile file(QDir(baseDirectory()).filePath(QString::fromLatin1(assetManifestFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so a broken read shows only in error(); without
    // this test a cut-off manifest would pass as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::unique_ptr<QIODevice> FileAssetBundle::openAsset(const QString &key, QString *error) const
{
    // Keys are relative paths inside the bundle; nothing may reach outside it.
    const QString clean = QDir::cleanPath(key);
    // After cleaning, a climb out shows at the front: "a/../b" becomes "b" and passes, "a/../../b"
    // becomes "../b" and is refused.
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../"))) {
        if (error)
            *error = QStringLiteral("Invalid asset key: %1").arg(key);
        return nullptr;
    }
    auto file = std::make_unique<QFile>(QDir(baseDirectory()).filePath(clean));
    if (!file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to load asset: %1: %2").arg(key, file->errorString());
        return nullptr;
    }
    return file;
}

QStringList listAppAssets(const AssetBundle &bundle, const QString &prefix)
{
    const std::optional<QByteArray> manifest = bundle.loadManifest();
    if (!manifest)
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*manifest, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    // The slash keeps sibling folders out: prefix "assets/a" matches "assets/a/x" but not
    // "assets/ab/x".
    const QString start = prefix + QLatin1Char('/');
    QStringList keys;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().startsWith(start))
            keys.append(it.key());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<QString> resolveAppAssetsDir(const QString &relativePath)
{
    for (const QString &base : appAssetBaseCandidates()) {
        const QString candidate = base + QLatin1Char('/') + relativePath;
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return std::nullopt;
}
