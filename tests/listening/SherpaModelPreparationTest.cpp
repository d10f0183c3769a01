/*
 * Checks how a speech model is made ready for use: taken where it lies, copied from an asset
 * bundle into the support directory, or reused from an earlier copy. Each test first lays out a
 * bundle and support tree in a temporary directory, then runs the preparation with a descriptor
 * pointing at both, and last inspects the files left on disk. Copies go through a staging
 * directory that must be gone after success and failure alike. The manifest beside a prepared copy
 * decides whether that copy is still current.
 */
#include "ListeningTestSupport.h"

#include "speech/model/SherpaModelPreparation.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Serves both as the key prefix of the model's assets and as their path below the bundle
// directory.
const QString base = QString::fromLatin1(sherpaAssetBasePath);

// The members are public because the failure cases reach them through a ModelPreparationTest
// reference in lambdas inside a derived test class, where protected access would not compile.
class ModelPreparationTest : public ::testing::Test
{
public:
    QTemporaryDir temp;
    QString support() const { return temp.filePath(QStringLiteral("support")); }
    QString bundleDir() const { return temp.filePath(QStringLiteral("bundle")); }
    // Taken from the same helpers the preparation uses, so the tests follow the layout without
    // repeating it.
    QString prepared() const { return preparedModelDirectory(support()); }
    QString stagingRoot() const { return stagingRootDirectory(support()); }

    // A descriptor whose assets do not lie as files: preparation must copy them.
    SherpaModelDescriptor descriptor(std::optional<QString> bundleFiles = std::nullopt) const
    {
        SherpaModelDescriptor d;
        d.modelId = QString::fromLatin1(sherpaModelId);
        d.assetBasePath = base;
        // Copied into the callback, so the descriptor does not depend on the fixture staying
        // alive.
        const QString supportDir = support();
        d.applicationSupportDirectory = [supportDir] { return supportDir; };
        // No value means the assets cannot be used as files. A directory is offered as the place
        // to use them from, whatever asset path is asked for.
        d.resolveAppAssetsDir = [bundleFiles](const QString &) { return bundleFiles; };
        d.assetBundle = std::make_shared<FileAssetBundle>(bundleDir());
        return d;
    }

    void writeModelAssets(bool withTokens = true)
    {
        // The large model makes a copy that was cut short show up in the byte comparison. The
        // cmudict entry lies outside the model's path and must not be copied with it.
        QMap<QString, QByteArray> files{{base + QStringLiteral("/model.int8.onnx"), QByteArray(300000, 'm')},
                                        {base + QStringLiteral("/test_wavs/en.wav"), QByteArray("RIFF")},
                                        {QStringLiteral("assets/models/cmudict/cmudict.json"), QByteArray("{}")}};
        // Without the tokens the bundle is still readable, but the copied model is incomplete.
        if (withTokens)
            files.insert(base + QStringLiteral("/tokens.txt"), QByteArray("<blk> 0\n"));
        writeAssetBundle(bundleDir(), files);
    }
};

TEST_F(ModelPreparationTest, CopiesOnceWritesOrderedManifestAndLeavesNoStaging)
{
    writeModelAssets();
    const QFuture<PreparedSherpaModel> future = prepareSherpaModel(descriptor());
    ASSERT_TRUE(waitUntilFinished(future));
    // Has to hold before result() is read, because a failed future has no model to give.
    ASSERT_EQ(futureError(future), QString());
    const PreparedSherpaModel model = future.result();

    EXPECT_EQ(model.modelId, QStringLiteral("sensevoice-zh-en-ja-ko-yue-int8-2024-07-17"));
    EXPECT_EQ(model.modelFilePath, prepared() + QStringLiteral("/model.int8.onnx"));
    EXPECT_EQ(model.tokensFilePath, prepared() + QStringLiteral("/tokens.txt"));
    EXPECT_EQ(readFile(model.modelFilePath), QByteArray(300000, 'm'));
    EXPECT_TRUE(QFileInfo::exists(prepared() + QStringLiteral("/test_wavs/en.wav")));
    // It shares assets/models with the model but not the full base path.
    EXPECT_FALSE(QFileInfo::exists(prepared() + QStringLiteral("/cmudict.json")));
    // Compared byte for byte, so the key order and the absence of whitespace are part of the
    // format.
    EXPECT_EQ(
        readFile(prepared() + QStringLiteral("/manifest.json")),
        QByteArray("{\"version\":\"sensevoice-zh-en-ja-ko-yue-int8-2024-07-17\",\"modelFile\":\"model.int8.onnx\","
                   "\"tokensFile\":\"tokens.txt\",\"assetBasePath\":\"assets/models/"
                   "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17\"}"));
    // The whole staging root has to go, not just the directory of this model.
    EXPECT_FALSE(QFileInfo::exists(stagingRoot()));

    // A later start reuses the prepared copy even when the bundle is gone.
    QDir(bundleDir()).removeRecursively();
    // With no bundle left a new copy would fail, so an equal result can only come from the
    // prepared directory.
    EXPECT_EQ(prepareSherpaModelNow(descriptor()), model);
}

TEST_F(ModelPreparationTest, UsesBundleFilesInPlaceOnlyWhenBothExist)
{
    writeModelAssets();
    const QString inBundle = bundleDir() + QLatin1Char('/') + base;
    const PreparedSherpaModel inPlace = prepareSherpaModelNow(descriptor(inBundle));
    EXPECT_EQ(inPlace.modelFilePath, inBundle + QStringLiteral("/model.int8.onnx"));
    // Use in place writes nothing: not even the support directory is created.
    EXPECT_FALSE(QFileInfo::exists(support()));

    // Only the model file beside the program: the bundle is not used, the model is copied.
    const QString half = temp.filePath(QStringLiteral("half"));
    writeFile(half + QStringLiteral("/model.int8.onnx"), "m");
    const PreparedSherpaModel copied = prepareSherpaModelNow(descriptor(half));
    // The copy succeeds because the full set is still in the bundle; the half directory adds
    // nothing to it.
    EXPECT_EQ(copied.modelFilePath, prepared() + QStringLiteral("/model.int8.onnx"));
}

TEST_F(ModelPreparationTest, ReadsManifestsStrictly)
{
    // The three files written here exist in each case, so a rejection comes from the manifest's
    // content or from a file it names that is not there.
    const QString dir = temp.filePath(QStringLiteral("m"));
    writeFile(dir + QStringLiteral("/model.int8.onnx"), "m");
    writeFile(dir + QStringLiteral("/tokens.txt"), "t");
    writeFile(dir + QStringLiteral("/other.onnx"), "o");
    const QString id = QString::fromLatin1(sherpaModelId);
    // A case without modelName expects the manifest to be refused. Absent file names fall back to
    // defaults, so a lone version yields model.int8.onnx. A name of the wrong type, such as 7, is
    // refused and not replaced by the default, and so are another version, a named file that does
    // not exist, broken JSON and a root that is not an object.
    struct Case {
        const char *manifest;
        std::optional<QString> modelName;
    } cases[] = {
        {"{\"version\":\"sensevoice-zh-en-ja-ko-yue-int8-2024-07-17\"}", QStringLiteral("model.int8.onnx")},
        {"{\"version\":\"sensevoice-zh-en-ja-ko-yue-int8-2024-07-17\",\"modelFile\":\"other.onnx\"}",
         QStringLiteral("other.onnx")},
        {"{\"version\":\"sensevoice-2023\"}", std::nullopt},
        {"{\"version\":\"sensevoice-zh-en-ja-ko-yue-int8-2024-07-17\",\"tokensFile\":\"missing.txt\"}", std::nullopt},
        {"{\"version\":\"sensevoice-zh-en-ja-ko-yue-int8-2024-07-17\",\"modelFile\":7}", std::nullopt},
        {"{\"version\":", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const Case &c : cases) {
        writeFile(dir + QStringLiteral("/manifest.json"), c.manifest);
        const auto model = readPreparedModelManifest(dir, id);
        // Afterwards both sides have a value or neither has, so c.modelName can be dereferenced
        // inside the branch below.
        ASSERT_EQ(model.has_value(), c.modelName.has_value()) << c.manifest;
        if (model) {
            EXPECT_EQ(model->modelFilePath, dir + QLatin1Char('/') + *c.modelName) << c.manifest;
        }
    }
}

TEST_F(ModelPreparationTest, ReplacesOutdatedCopyAndClearsLeftoverStaging)
{
    writeModelAssets();
    writeFile(prepared() + QStringLiteral("/model.int8.onnx"), "old");
    writeFile(prepared() + QStringLiteral("/tokens.txt"), "old");
    // Not part of the new bundle: it disappears only if the old directory is replaced as a whole
    // and not overwritten file by file.
    writeFile(prepared() + QStringLiteral("/stale.bin"), "old");
    // Both model files exist, so the different version alone makes this copy outdated.
    writeFile(prepared() + QStringLiteral("/manifest.json"), "{\"version\":\"sensevoice-2023\"}");
    // Stands for a run that was interrupted while copying. It must neither block the new
    // preparation nor survive it.
    writeFile(stagingDirectory(support(), QString::fromLatin1(sherpaModelId)) + QStringLiteral("/extracted/junk"), "x");

    prepareSherpaModelNow(descriptor());
    EXPECT_EQ(readFile(prepared() + QStringLiteral("/model.int8.onnx")), QByteArray(300000, 'm'));
    EXPECT_FALSE(QFileInfo::exists(prepared() + QStringLiteral("/stale.bin")));
    EXPECT_FALSE(QFileInfo::exists(stagingRoot()));
}

TEST_F(ModelPreparationTest, FailuresRemoveStagingAndKeepThePreviousModel)
{
    // Each setUp leaves the bundle broken in its own way, and error is the text the preparation
    // must then report.
    struct Case {
        const char *name;
        std::function<void(ModelPreparationTest &)> setUp;
        QString error;
    } cases[] = {
        {"no assets", [](ModelPreparationTest &) {},
         QStringLiteral("No Sherpa model assets found under "
                        "assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17")},
        {"tokens missing", [](ModelPreparationTest &t) { t.writeModelAssets(false); },
         QStringLiteral("Prepared SenseVoice model is incomplete")},
        {"listed but unreadable",
         [](ModelPreparationTest &t) {
             t.writeModelAssets();
             // Removed after the bundle was written, so the key is still listed and the failure
             // comes on opening the asset. In the case before, the key is not listed at all, and
             // the gap is found only when the copied model is checked.
             QFile::remove(t.bundleDir() + QLatin1Char('/') + base + QStringLiteral("/tokens.txt"));
         },
         QString()},
    };
    for (const Case &c : cases) {
        // Deletes the temporary directory itself along with its content, so it has to be created
        // again before the next case writes into it.
        QDir(temp.path()).removeRecursively();
        QDir().mkpath(temp.path());
        // An older prepared model that a failed preparation must not touch.
        writeFile(prepared() + QStringLiteral("/model.int8.onnx"), "old");
        writeFile(prepared() + QStringLiteral("/tokens.txt"), "old");
        // The old version forces a new copy; with the current one the preparation would accept the
        // files and not fail.
        writeFile(prepared() + QStringLiteral("/manifest.json"), "{\"version\":\"sensevoice-2023\"}");
        c.setUp(*this);

        const QFuture<PreparedSherpaModel> future = prepareSherpaModel(descriptor());
        ASSERT_TRUE(waitUntilFinished(future));
        const QString error = futureError(future);
        // In this branch only the start of the message is compared, which leaves the rest of the
        // text open.
        if (c.error.isEmpty())
            EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to load asset: "))) << c.name << error.toStdString();
        else
            EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(QFileInfo::exists(stagingRoot())) << c.name;
        // The old content proves that the prepared directory is replaced only after a complete
        // copy.
        EXPECT_EQ(readFile(prepared() + QStringLiteral("/model.int8.onnx")), QByteArray("old")) << c.name;
    }
}

TEST_F(ModelPreparationTest, ListsOnlyKeysUnderThePrefixSorted)
{
    // The keys are listed out of order, so the sorting is the lister's work. "assets/mx/c.txt"
    // begins with the same characters as the prefix but lies in another directory, and "assets/m"
    // is the prefix itself; neither counts as being under it.
    writeFile(bundleDir() + QStringLiteral("/AssetManifest.json"),
              "{\"assets/m/b.txt\":[],\"assets/m/a.txt\":[],\"assets/mx/c.txt\":[],\"assets/m\":[]}");
    FileAssetBundle bundle(bundleDir());
    EXPECT_EQ(listAppAssets(bundle, QStringLiteral("assets/m")),
              QStringList({QStringLiteral("assets/m/a.txt"), QStringLiteral("assets/m/b.txt")}));
    // The same bundle object is asked again, so the manifest must be read anew for each listing.
    // One that cannot be parsed gives an empty list and not an error.
    writeFile(bundleDir() + QStringLiteral("/AssetManifest.json"), "not json");
    EXPECT_TRUE(listAppAssets(bundle, QStringLiteral("assets/m")).isEmpty());

    QString error;
    // The key points above the bundle directory. The refusal is a null result with the reason in
    // error.
    EXPECT_EQ(bundle.openAsset(QStringLiteral("../outside"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
} // namespace
