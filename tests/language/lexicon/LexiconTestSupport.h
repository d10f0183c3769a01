#pragma once
// In-memory assets for the dictionary loaders: counts reads, can hold a read
// until the test lets it go, and records the thread it ran on.
#include "language/lexicon/LexiconAssets.h"

#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>

struct FakeAssets {
    QHash<QString, QByteArray> files;
    std::atomic<int> reads{0};
    std::atomic<QThread *> readThread{nullptr};
    bool holdReads = false;
    QSemaphore entered; // released when a read starts
    QSemaphore resume;  // a held read waits for it

    static std::shared_ptr<FakeAssets> with(const QString &key, const QByteArray &bytes)
    {
        auto assets = std::make_shared<FakeAssets>();
        assets->files.insert(key, bytes);
        return assets;
    }

    static AssetReader readerFor(const std::shared_ptr<FakeAssets> &assets)
    {
        return [assets](const QString &key) {
            ++assets->reads;
            assets->readThread = QThread::currentThread();
            assets->entered.release();
            if (assets->holdReads)
                assets->resume.acquire();
            const auto found = assets->files.constFind(key);
            if (found == assets->files.constEnd())
                return AssetReadResult{std::nullopt, QStringLiteral("no asset %1").arg(key)};
            return AssetReadResult{*found, QString()};
        };
    }
};
