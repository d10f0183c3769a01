/*
 * Finds the model's two files or puts them in place, and returns their paths.
 * prepareSherpaModelNow tries the packaged folder, then an earlier copy whose manifest carries the
 * same model id, and only then copies the assets. The copy goes to a staging directory, is checked
 * for both files, renamed into the prepared directory and given its manifest last. The working
 * steps report failure by throwing, while the two lookups return none so that the next source is
 * tried. prepareSherpaModel runs the same sequence on a pool thread and hands the result or the
 * exception to a future.
 */
#include "speech/model/SherpaModelPreparation.h"

#include "core/Log.h"
#include "language/lexicon/LexiconAssets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace {
const QString modelFileName = QString::fromLatin1(sherpaModelFileName);
const QString tokensFileName = QString::fromLatin1(sherpaTokensFileName);
const QString manifestFileName = QString::fromLatin1(sherpaManifestFileName);

[[noreturn]] void fail(const QString &message)
{
    throw SpeechError(message);
}

void removeTree(const QString &path)
{
    QFileInfo info(path);
    // A dangling link has exists() false although the link itself is there, so isSymLink() is
    // tested too. A path with nothing at it is no error.
    if (!info.exists() && !info.isSymLink())
        return;
    // A link to a directory is removed as a link; removeRecursively() on it would empty the
    // directory it points to.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        fail(QStringLiteral("Delete failed: %1").arg(path));
}

void makePath(const QString &path)
{
    if (!QDir().mkpath(path))
        fail(QStringLiteral("Create directory failed: %1").arg(path));
}

void copyStream(QIODevice &source, const QString &key, const QString &target)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("Write failed: %1: %2").arg(target, out.errorString()));
    // The model is a few hundred megabytes: copy in blocks, never whole.
    constexpr qint64 blockSize = 1 << 20;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), blockSize);
        if (got < 0)
            fail(QStringLiteral("Read failed: %1: %2").arg(key, source.errorString()));
        if (got == 0)
            break;
        qint64 written = 0;
        // write() may take less than it is given, so the loop goes on from what was written: of
        // 1048576 bytes read with 1000000 taken, the next call offers the last 48576.
        while (written < got) {
            const qint64 n = out.write(block.constData() + written, got - written);
            if (n <= 0)
                fail(QStringLiteral("Write failed: %1: %2").arg(target, out.errorString()));
            written += n;
        }
    }
    // QFile buffers writes, so a full disk may show only here or at close(); both are checked
    // before the file counts as copied.
    if (!out.flush())
        fail(QStringLiteral("Write failed: %1: %2").arg(target, out.errorString()));
    out.close();
    if (out.error() != QFileDevice::NoError)
        fail(QStringLiteral("Write failed: %1: %2").arg(target, out.errorString()));
}

bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}
} // namespace

QString platformApplicationSupportDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        fail(QStringLiteral("No application support directory"));
    return dir;
}

SherpaModelDescriptor SherpaModelDescriptor::bundled()
{
    SherpaModelDescriptor descriptor;
    descriptor.modelId = QString::fromLatin1(sherpaModelId);
    descriptor.assetBasePath = QString::fromLatin1(sherpaAssetBasePath);
    descriptor.applicationSupportDirectory = &platformApplicationSupportDirectory;
    // The leading :: names the free function; inside this static member the plain name would find
    // the data member of the same name.
    descriptor.resolveAppAssetsDir = &::resolveAppAssetsDir;
    descriptor.assetBundle = std::make_shared<FileAssetBundle>();
    // The asset folder the app reads its other assets from.
    descriptor.modelSearchFolder = QDir::cleanPath(assetBaseDirectory() + QLatin1Char('/') + descriptor.assetBasePath);
    return descriptor;
}

QString preparedModelDirectory(const QString &supportDirectory)
{
    return supportDirectory + QStringLiteral("/models/sherpa-onnx/sensevoice");
}

QString stagingRootDirectory(const QString &supportDirectory)
{
    // Lies beside the prepared directory, so the renames in prepareSherpaModelNow normally stay on
    // one volume and move no file data.
    return supportDirectory + QStringLiteral("/models/sherpa-onnx/.tmp");
}

QString stagingDirectory(const QString &supportDirectory, const QString &modelId)
{
    return stagingRootDirectory(supportDirectory) + QLatin1Char('/') + modelId;
}

std::optional<PreparedSherpaModel> findModelInAppBundle(const SherpaModelDescriptor &descriptor)
{
    if (!descriptor.resolveAppAssetsDir)
        return std::nullopt;
    const std::optional<QString> dir = descriptor.resolveAppAssetsDir(descriptor.assetBasePath);
    if (!dir)
        return std::nullopt;
    const QString model = *dir + QLatin1Char('/') + modelFileName;
    const QString tokens = *dir + QLatin1Char('/') + tokensFileName;
    if (!isFile(model) || !isFile(tokens))
        return std::nullopt;
    return PreparedSherpaModel{descriptor.modelId, model, tokens};
}

// None stands for each reason not to use the directory: no manifest, unreadable JSON, another
// model id or a named file that is gone. prepareSherpaModelNow then copies the model again.
std::optional<PreparedSherpaModel> readPreparedModelManifest(const QString &directory, const QString &modelId)
{
    QFile file(directory + QLatin1Char('/') + manifestFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject manifest = document.object();
    if (!manifest.value(QStringLiteral("version")).isString() ||
        manifest.value(QStringLiteral("version")).toString() != modelId)
        return std::nullopt;
    // A missing key takes the default name, but a value that is not a string makes the manifest
    // unusable: without "tokensFile" the name is tokens.txt, with "tokensFile": 5 the result is
    // none.
    auto fileName = [&manifest](const QString &key, const QString &fallback) -> std::optional<QString> {
        const QJsonValue value = manifest.value(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> modelName = fileName(QStringLiteral("modelFile"), modelFileName);
    const std::optional<QString> tokensName = fileName(QStringLiteral("tokensFile"), tokensFileName);
    if (!modelName || !tokensName)
        return std::nullopt;
    const QString model = directory + QLatin1Char('/') + *modelName;
    const QString tokens = directory + QLatin1Char('/') + *tokensName;
    if (!isFile(model) || !isFile(tokens))
        return std::nullopt;
    return PreparedSherpaModel{modelId, model, tokens};
}

void writeModelManifest(const QString &directory, const SherpaModelDescriptor &descriptor)
{
    // Leaves the JSON escaping to Qt: the value tokens.txt becomes the array ["tokens.txt"], and
    // cutting the first and last character leaves the quoted string.
    auto quoted = [](const QString &value) {
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    // Written by hand: QJsonObject would sort the keys.
    const QByteArray text = "{\"version\":" + quoted(descriptor.modelId) + ",\"modelFile\":" + quoted(modelFileName) +
                            ",\"tokensFile\":" + quoted(tokensFileName) +
                            ",\"assetBasePath\":" + quoted(descriptor.assetBasePath) + "}";
    QSaveFile file(directory + QLatin1Char('/') + manifestFileName);
    // The order matters: commit() is reached only after a full write, and until then QSaveFile
    // leaves a manifest already at the path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        fail(QStringLiteral("Write failed: %1: %2").arg(file.fileName(), file.errorString()));
}

void verifyPreparedModel(const QString &directory)
{
    if (!isFile(directory + QLatin1Char('/') + modelFileName) || !isFile(directory + QLatin1Char('/') + tokensFileName))
        fail(QStringLiteral("Prepared SenseVoice model is incomplete"));
}

void copyModelAssets(const SherpaModelDescriptor &descriptor, const QString &destination)
{
    const QStringList keys =
        descriptor.assetBundle ? listAppAssets(*descriptor.assetBundle, descriptor.assetBasePath) : QStringList();
    // A null bundle, an unreadable manifest and a manifest without matching keys all end here.
    // Past this point the bundle pointer is known to be set, which the loop relies on.
    if (keys.isEmpty())
        throw SpeechModelMissingError(QStringLiteral("No Sherpa model assets found under ") + descriptor.assetBasePath,
                                      descriptor.modelSearchFolder);
    for (const QString &key : keys) {
        // listAppAssets gives only keys that start with the base path and a slash, so the cut is
        // exact: for base "assets/m" (8 characters) the key "assets/m/tokens.txt" is cut at 9 and
        // leaves "tokens.txt".
        const QString relative = key.mid(descriptor.assetBasePath.size() + 1);
        const QString clean = QDir::cleanPath(relative);
        // openAsset checks the whole key against the bundle folder; this checks the remainder
        // against destination. With base "assets/m" the key "assets/m/../x" stays inside the
        // bundle as "assets/x", yet its remainder "../x" would be written above destination.
        if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..") ||
            clean.startsWith(QLatin1String("../")))
            fail(QStringLiteral("Invalid asset key: %1").arg(key));
        const QString target = destination + QLatin1Char('/') + clean;
        makePath(QFileInfo(target).absolutePath());
        QString error;
        std::unique_ptr<QIODevice> source = descriptor.assetBundle->openAsset(key, &error);
        if (!source)
            fail(error);
        copyStream(*source, key, target);
    }
}

PreparedSherpaModel prepareSherpaModelNow(const SherpaModelDescriptor &descriptor)
{
    if (std::optional<PreparedSherpaModel> bundled = findModelInAppBundle(descriptor))
        return *bundled;

    const QString support = descriptor.applicationSupportDirectory();
    const QString prepared = preparedModelDirectory(support);
    if (std::optional<PreparedSherpaModel> existing = readPreparedModelManifest(prepared, descriptor.modelId))
        return *existing;

    const QString stagingRoot = stagingRootDirectory(support);
    const QString staging = stagingDirectory(support, descriptor.modelId);
    // Leftovers of an interrupted run would mix with the new copy, so staging starts empty.
    removeTree(staging);
    makePath(staging);

    // Runs after success and after failure. An error derived from std::exception is logged and
    // goes no further, so it cannot replace the one being rethrown or spoil a finished
    // preparation.
    auto cleanUp = [&] {
        try {
            removeTree(staging);
            QDir root(stagingRoot);
            // Other model ids stage under the same root, so it goes only when nothing is left in
            // it, hidden entries included.
            if (root.exists() && root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                root.rmdir(stagingRoot);
        } catch (const std::exception &e) {
            logWarning(QStringLiteral("Sherpa model staging clean-up failed: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("Speech"));
        }
    };

    try {
        const QString extracted = staging + QStringLiteral("/extracted");
        makePath(extracted);
        copyModelAssets(descriptor, extracted);
        verifyPreparedModel(extracted);

        // The old copy is moved aside, not deleted, until the new one is in place, so a failed
        // rename leaves the user with the model they had.
        const QString previous = staging + QStringLiteral("/previous");
        const bool hadPrevious = QFileInfo::exists(prepared);
        if (hadPrevious && !QDir().rename(prepared, previous))
            fail(QStringLiteral("Rename failed: %1").arg(prepared));
        makePath(QFileInfo(prepared).absolutePath());
        if (!QDir().rename(extracted, prepared)) {
            if (hadPrevious)
                QDir().rename(previous, prepared);
            fail(QStringLiteral("Rename failed: %1").arg(extracted));
        }
        // Comes last because readPreparedModelManifest accepts a directory only with a matching
        // manifest: after a stop before this line, the next run copies again.
        writeModelManifest(prepared, descriptor);
    } catch (...) {
        cleanUp();
        // The bare rethrow keeps the type, so a caller can still catch SpeechModelMissingError and
        // read its searchFolder().
        throw;
    }
    cleanUp();
    return PreparedSherpaModel{descriptor.modelId, prepared + QLatin1Char('/') + modelFileName,
                               prepared + QLatin1Char('/') + tokensFileName};
}

QFuture<PreparedSherpaModel> prepareSherpaModel(const SherpaModelDescriptor &descriptor)
{
    Completer<PreparedSherpaModel> completer;
    // The descriptor is captured by value because the caller's object may be gone when the task
    // runs. The catch-all carries an exception to the future instead of letting it leave the pool
    // task.
    QThreadPool::globalInstance()->start([descriptor, completer]() mutable {
        try {
            completer.complete(prepareSherpaModelNow(descriptor));
        } catch (...) {
            completer.completeError(std::current_exception());
        }
    });
    return completer.future();
}
