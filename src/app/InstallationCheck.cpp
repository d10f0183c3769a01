/*
 * Checks the installed parts one after another and prints a line for each. Failures are collected
 * in a flag, so one run can report several problems, but a missing or unusable speech model ends
 * the run early because the decode worker needs its files. The worker's asynchronous start and
 * shutdown are turned into blocking waits by a local event loop with a time limit.
 */
#include "app/InstallationCheck.h"

#include "core/AppLibraryLocation.h"
#include "core/StateError.h"
#include "language/lexicon/LexiconAssets.h"
#include "library/documents/DocumentReaderLibrary.h"
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/model/AssetBundle.h"
#include "speech/model/SherpaModelPreparation.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>

namespace {
// A worker that loads its model takes a moment; one that never answers is broken.
constexpr int workerStartLimitMs = 60000;

// Runs the event loop until future finishes or the limit passes; false on time-out.
template<typename T>
bool waitFor(const QFuture<T> &future, int limitMs)
{
    if (future.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    // Connected before setFuture, so a future that finishes in between still ends the loop.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // With the loop as its context, the timer cannot fire into it once this function has returned.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
    // The loop ends the same way for an answer and for a time-out, so the future itself has to
    // tell which it was.
    return future.isFinished();
}

} // namespace

int runInstallationCheck(QTextStream &out)
{
    bool ok = true;
    // Records the failure without stopping; each caller decides whether to go on.
    auto fail = [&](const QString &line) {
        out << "FAILED " << line << Qt::endl;
        ok = false;
    };
    // Folders as absolute paths: the person reading them may be in another folder.
    const QString assets = QFileInfo(assetBaseDirectory()).absoluteFilePath();
    out << "library: " << appLibraryDirectory() << Qt::endl;
    out << "assets: " << assets << Qt::endl;

    const AssetReader read = fileAssetReader(assets);
    for (const char *key : {"assets/models/cmudict/cmudict.json", "assets/models/japanese/japanese_lexicon.json"}) {
        const AssetReadResult result = read(QString::fromLatin1(key));
        // A file that can be read but is empty counts as a failure too.
        if (result.bytes && !result.bytes->isEmpty())
            out << "lexicon: " << key << Qt::endl;
        else
            fail(QStringLiteral("lexicon: %1: %2").arg(QLatin1String(key), result.error));
    }
    out << "document readers: " << documentReaderLibraryPath() << Qt::endl;
    try {
        loadDocumentReaders();
    } catch (...) {
        fail(QStringLiteral("document readers: %1").arg(errorText(std::current_exception())));
    }
    if (!FileAssetBundle().loadManifest())
        fail(QStringLiteral("asset manifest: %1 not found")
                 .arg(QDir(assets).filePath(QString::fromLatin1(assetManifestFileName))));

    PreparedSherpaModel model;
    try {
        model = prepareSherpaModelNow(SherpaModelDescriptor::bundled());
        out << "speech model: " << model.modelFilePath << Qt::endl;
    } catch (const SpeechModelMissingError &missing) {
        // The words the prompter uses for the same problem.
        fail(QStringLiteral("speech model: not installed. Put %1 and %2 into %3")
                 .arg(QLatin1String(sherpaModelFileName), QLatin1String(sherpaTokensFileName),
                      QFileInfo(missing.searchFolder()).absoluteFilePath()));
        // The exit code is given directly: nothing after this point can run without the model's
        // paths.
        return 1;
    } catch (...) {
        fail(QStringLiteral("speech model: %1").arg(errorText(std::current_exception())));
        return 1;
    }

    SherpaDecodeWorkerClient worker;
    out << "decode worker: " << worker.workerProgram() << Qt::endl;
    SherpaWorkerInitConfig config;
    config.modelFilePath = model.modelFilePath;
    config.tokensFilePath = model.tokensFilePath;
    config.language = QStringLiteral("auto");
    QFuture<void> started = worker.spawnDecodeWorker(config);
    if (!waitFor(started, workerStartLimitMs)) {
        fail(QStringLiteral("decode worker: no answer"));
    } else {
        try {
            // The future has already finished, so this does not block; it is called to rethrow an
            // exception stored by the start.
            started.waitForFinished();
            out << "decode worker: ready" << Qt::endl;
        } catch (...) {
            fail(QStringLiteral("decode worker: %1").arg(errorText(std::current_exception())));
        }
    }
    // Runs after a failed or unanswered start as well. The result is ignored, so a slow shutdown
    // does not change the exit code.
    waitFor(worker.disposeDecodeWorker(true), SherpaDecodeWorkerClient::disposeReplyTimeoutMs * 2);
    return ok ? 0 : 1;
}
