#pragma once
// Helpers shared by the listening tests: waiting on futures and building small asset bundles.
#include "core/AsyncSupport.h"
#include "speech/model/SherpaModelPreparation.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// An asset base folder with the given files (key -> bytes) and an AssetManifest.json listing them.
inline void writeAssetBundle(const QString &base, const QMap<QString, QByteArray> &files)
{
    QJsonObject manifest;
    for (auto it = files.begin(); it != files.end(); ++it) {
        writeFile(base + QLatin1Char('/') + it.key(), it.value());
        manifest.insert(it.key(), QJsonArray{it.key()});
    }
    writeFile(base + QStringLiteral("/AssetManifest.json"), QJsonDocument(manifest).toJson());
}
