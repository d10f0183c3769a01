#include "language/lexicon/LexiconAssets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString assetBaseDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable(assetBaseDirEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QString start = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                       : QDir::currentPath();
    QDir dir(start);
    for (int level = 0; level <= 3; ++level) {
        if (QFileInfo(dir.filePath(QStringLiteral("assets"))).isDir())
            return dir.absolutePath();
        if (!dir.cdUp())
            break;
    }
    return start;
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
        if (file.error() != QFileDevice::NoError)
            return AssetReadResult{std::nullopt, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
        return AssetReadResult{std::move(bytes), QString()};
    };
}
