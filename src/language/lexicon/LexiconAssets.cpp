/*
 * Finds the folder that holds the application's assets and reads files from it. Readers are
 * function objects, so compactFormFirst can wrap another reader and change which key is asked for.
 */
#include "language/lexicon/LexiconAssets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList appAssetBaseCandidates()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable(assetBaseDirEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        candidates.append(fromEnvironment);
    const QString programDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // A program in /usr/bin gives /usr/share/oratelle.
    candidates.append(QDir::cleanPath(programDir + QStringLiteral("/../share/oratelle")));
    QDir dir(programDir);
    // Level 0 is the program's folder itself, so up to four folders are added; near the root cdUp
    // fails and the list ends sooner.
    for (int level = 0; level <= 3; ++level) {
        candidates.append(dir.absolutePath());
        if (!dir.cdUp())
            break;
    }
    return candidates;
}

QString assetBaseDirectory()
{
    // The folder from the environment is returned without looking for assets/ in it, whereas the
    // candidates below must have one.
    const QString fromEnvironment = qEnvironmentVariable(assetBaseDirEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    for (const QString &candidate : appAssetBaseCandidates()) {
        if (QFileInfo(candidate + QStringLiteral("/assets")).isDir())
            return candidate;
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

AssetReader fileAssetReader(const QString &baseDirectory)
{
    return [baseDirectory](const QString &assetKey) {
        const QString base = baseDirectory.isEmpty() ? assetBaseDirectory() : baseDirectory;
        const QString path = QDir(base).filePath(assetKey);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return AssetReadResult{std::nullopt, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
        QByteArray bytes = file.readAll();
        // readAll has no failure result of its own, so the file's error state tells a broken read
        // from an empty file, which succeeds with empty bytes.
        if (file.error() != QFileDevice::NoError)
            return AssetReadResult{std::nullopt, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
        return AssetReadResult{std::move(bytes), QString()};
    };
}

AssetReader compactFormFirst(AssetReader reader, QString assetKey, QString compactKey)
{
    return [reader = std::move(reader), assetKey = std::move(assetKey),
            compactKey = std::move(compactKey)](const QString &key) {
        if (key == assetKey) {
            AssetReadResult compact = reader(compactKey);
            // The choice rests on reading alone: compact bytes that later fail to decode do not
            // bring the JSON form back. The error of a failed compact read is dropped, so callers
            // see the error for the key they asked for.
            if (compact.bytes)
                return compact;
        }
        return reader(key);
    };
}
