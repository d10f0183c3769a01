// The import queue of text from other programs: staging, refusals, listing and clearing, the
// channel handler, and the hand-over to a running instance.
#include "HostTestSupport.h"
#include "support/TestWait.h"

#include "app/InstanceChannel.h"
#include "host/HostStartup.h"
#include "host/ServiceImportProvider.h"
#include "host/ServiceImportQueue.h"
#include "library/documents/DocumentImport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Gives each test a queue on its own temporary folder and a clock the test can set. The order of
// the members matters: the provider is built on the queue, and the queue's lambdas read the two
// members above it.
struct QueueFixture {
    QTemporaryDir appData;
    // The 640 milliseconds are there to show that the manifest's time carries whole seconds only.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 640), QTimeZone::utc());
    // Both lambdas capture this fixture, so a change to now shows in the next enqueue. A copied or
    // moved fixture would still read the members of the old one.
    ServiceImportQueue queue{[this] { return appData.path(); }, [this] { return now; }};
    ServiceImportProvider provider{queue};

    QDir folder() const { return QDir(appData.filePath(ServiceImportQueue::folderName)); }
    // Sorted by name, so the .json of an import comes before its .txt.
    QStringList files() const { return folder().entryList(QDir::Files, QDir::Name); }
    // An unreadable file gives an empty string, which then fails the comparison in the calling
    // test.
    QString read(const QString &name) const
    {
        QFile file(folder().filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        // Tests may write before anything was enqueued, when the folder does not exist yet.
        QDir().mkpath(folder().path());
        QFile file(folder().filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

// One selection becomes a text file and a manifest that share an id as base name. A result of
// nullopt means success; a string would be the message for the user.
TEST(HostServiceImportQueueTest, StagesTrimmedTextWithItsManifest)
{
    QueueFixture f;
    EXPECT_EQ(f.provider.createScriptFromSelection(QStringLiteral("\n\n  First line\n\n  second line \n\n")),
              std::nullopt);
    const QStringList files = f.files();
    ASSERT_EQ(files.size(), 2);
    // Either file would do, since both have the same base name.
    const QString id = QFileInfo(files.first()).completeBaseName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    // Blank space is trimmed at both ends of the whole text, while the empty line and the indent
    // of the second line stay.
    EXPECT_EQ(f.read(id + QStringLiteral(".txt")), QStringLiteral("First line\n\n  second line"));

    const QJsonObject manifest = QJsonDocument::fromJson(f.read(id + QStringLiteral(".json")).toUtf8()).object();
    EXPECT_EQ(manifest.value(QStringLiteral("id")).toString(), id);
    // The clock stands at 09:30:15.640; the fraction is dropped, not rounded up to 16.
    EXPECT_EQ(manifest.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-01T09:30:15Z"));
    const QJsonArray items = manifest.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 1);
    // The item is compared whole, so a key added to the manifest has to be added here too. The
    // path is the full one of the staged text.
    EXPECT_EQ(items.first().toObject(),
              (QJsonObject{{QStringLiteral("kind"), QStringLiteral("text")},
                           {QStringLiteral("path"), f.folder().filePath(id + QStringLiteral(".txt"))},
                           {QStringLiteral("fileName"), QStringLiteral("selected-text.txt")},
                           {QStringLiteral("mimeType"), QStringLiteral("text/plain")}}));

    // The library lists what was staged, in the form it was written.
    const QJsonArray listed = QJsonDocument::fromJson(f.queue.pendingImportsJSON().toUtf8()).array();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().toObject(), manifest);
}

// Each refusal returns its own message. The two kinds of empty selection share one, and where a
// folder exists it is checked to hold no files.
TEST(HostServiceImportQueueTest, RefusalsStageNothing)
{
    QueueFixture f;
    const QString empty = QStringLiteral("Oratelle could not read any text from the selection.");
    EXPECT_EQ(f.provider.createScriptFromSelection(QStringLiteral(" \n\t\n  ")), empty);
    EXPECT_EQ(f.provider.createScriptFromSelection(std::nullopt), empty);
    EXPECT_TRUE(f.files().isEmpty());

    // More than the library reads of a document once it is UTF-8 (3 bytes per character here).
    const QString huge = QString(QChar(0x4E2D)).repeated(maxImportFileBytes / 3 + 1);
    // The text has about a third as many characters as the limit has bytes, so a check on its
    // length alone would let it through. The division rounds down, and the extra character carries
    // the UTF-8 size one to three bytes past the limit.
    EXPECT_EQ(f.provider.createScriptFromSelection(huge),
              QStringLiteral("The selection is larger than Oratelle can import (256 MB)."));
    EXPECT_TRUE(f.files().isEmpty());

    // Here no data folder is known at all, which has a fixed message of its own, unlike a folder
    // that cannot be made.
    ServiceImportQueue homeless([] { return QString(); });
    EXPECT_EQ(ServiceImportProvider(homeless).createScriptFromSelection(QStringLiteral("text")),
              QStringLiteral("Oratelle could not access its pending-import storage."));

    // A folder that cannot be made: any other failure names its cause.
    QTemporaryDir blocked;
    // A plain file stands where the data folder should be. No folder can be created under it,
    // whatever rights the user running the tests has.
    QFile plain(blocked.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ServiceImportQueue underFile([&] { return plain.fileName(); });
    const std::optional<QString> failure =
        ServiceImportProvider(underFile).createScriptFromSelection(QStringLiteral("text"));
    // The message is dereferenced next, so the test must stop if there is none.
    ASSERT_TRUE(failure);
    // Only the two ends are compared, because the text between the brackets depends on the cause.
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Oratelle could not stage the selected text (")));
    EXPECT_TRUE(failure->endsWith(QStringLiteral(").")));
}

// The cap counts imports, not files.
TEST(HostServiceImportQueueTest, HoldsAtMostFiftyImports)
{
    QueueFixture f;
    // These go straight to the queue; the fiftieth goes through the provider, to show that the
    // last free place is still given out.
    for (int index = 0; index < 49; ++index)
        f.queue.enqueue(QStringLiteral("selection %1").arg(index));
    EXPECT_EQ(f.provider.createScriptFromSelection(QStringLiteral("the fiftieth")), std::nullopt);
    EXPECT_EQ(
        f.provider.createScriptFromSelection(QStringLiteral("one too many")),
        QStringLiteral(
            "Oratelle already holds 50 unimported selections. Open Oratelle, finish those imports, then try again."));
    // Fifty imports of two files each. The refused one neither left a file nor pushed out an older
    // import.
    EXPECT_EQ(f.files().size(), 100);
}

// Listing also tidies up: manifests that cannot be used are deleted while the rest are read.
TEST(HostServiceImportQueueTest, ListingDropsBrokenManifestsAndKeepsOrder)
{
    QueueFixture f;
    const QString later = f.queue.enqueue(QStringLiteral("later"));
    // The clock goes back a minute, so the import made second is the older one. The order has to
    // come from createdAt: 09:00:00 for minimal, 09:29:15 for earlier, 09:30:15 for later.
    f.now = f.now.addSecs(-60);
    const QString earlier = f.queue.enqueue(QStringLiteral("earlier"));
    const QString gone = f.queue.enqueue(QStringLiteral("text deleted by hand"));
    // The manifest itself is intact here; it is dropped because the text it points to is gone.
    ASSERT_TRUE(QFile::remove(f.folder().filePath(gone + QStringLiteral(".txt"))));
    // Two ways to be broken: valid JSON without the needed keys, and text that is not JSON.
    f.write(QStringLiteral("stray.json"), "{\"not\": \"a manifest\"}");
    f.write(QStringLiteral("broken.json"), "{");
    f.write(QStringLiteral("stray.txt"), "kept");
    // Optional keys may be missing; unknown keys are ignored.
    f.write(QStringLiteral("minimal.json"),
            QStringLiteral("{\"id\":\"minimal\",\"createdAt\":\"2026-03-01T09:00:00Z\",\"extra\":1,"
                           "\"items\":[{\"kind\":\"text\",\"path\":\"%1\"}]}")
                .arg(f.folder().filePath(QStringLiteral("stray.txt")))
                .toUtf8());

    QStringList ids;
    for (const ServiceImportManifest &manifest : f.queue.readManifests())
        ids.append(manifest.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("minimal"), earlier, later}));
    // Read after readManifests, since that call does the deleting.
    const QStringList files = f.files();
    for (const QString &removed :
         {gone + QStringLiteral(".json"), QStringLiteral("stray.json"), QStringLiteral("broken.json")})
        EXPECT_FALSE(files.contains(removed)) << removed.toStdString();
    // The manifest minimal points to this text, though their base names differ. A text therefore
    // cannot be taken for an orphan just because no manifest shares its name.
    EXPECT_TRUE(files.contains(QStringLiteral("stray.txt")));
}

// An id becomes part of a file name, so anything that could name another place must be refused
// before a file is touched.
TEST(HostServiceImportQueueTest, ClearingTakesOnlyPlainIds)
{
    QueueFixture f;
    const QString id = f.queue.enqueue(QStringLiteral("to clear"));
    // This file exists so that accepting the id a.b would show as a missing file.
    f.write(QStringLiteral("a.b.json"), "{}");
    // A slash, a dot, 65 characters, nothing at all, and a path that leads out of the folder and
    // ends in a real id.
    for (const QString &refused : {QStringLiteral("a/b"), QStringLiteral("a.b"), QString(65, QLatin1Char('a')),
                                   QString(), QStringLiteral("../") + id})
        f.queue.clearPendingImport(refused);
    // The manifest and text of the import, plus a.b.json.
    EXPECT_EQ(f.files().size(), 3);

    f.queue.clearPendingImport(id.toLower()); // ids are names as written
    f.queue.clearPendingImport(id);
    // One call removes the manifest and the text together.
    EXPECT_EQ(f.files(), QStringList{QStringLiteral("a.b.json")});
    f.queue.clearPendingImport(id); // already gone: nothing happens
    // Letters of other scripts are allowed, as are the underscore, the hyphen and digits.
    EXPECT_TRUE(ServiceImportQueue::isValidImportId(QStringLiteral("Übersicht_テキスト-1")));
}

// The queue has two links to the channel: the handler, which answers the library's calls, and the
// channel set later with setChannel, over which the queue sends its notices.
TEST(HostServiceImportQueueTest, ChannelListsClearsAndAnnounces)
{
    QueueFixture f;
    MessageHub hub;
    BinaryMessenger host(QStringLiteral("host"), hub);
    const QString channelName = QStringLiteral("oratelle/macos_service_import");
    RecordingEndpoint library(QStringLiteral("library"), channelName, hub);
    // Only the answering side is connected here; the queue itself has no channel yet.
    installServiceImportHandler(MethodChannel(channelName, &host), f.queue);
    const auto call = [&](const QString &method, const QVariant &arguments = QVariant()) {
        return callAndWait(library.messenger, channelName, method, arguments);
    };

    // Staged before the channel is handed over: no notice, listed later all the same.
    const QString id = f.queue.enqueue(QStringLiteral("before the window"));
    // Gives a delayed notice time to arrive, so the empty list below means that none was sent.
    BridgeHarness::settle();
    EXPECT_TRUE(library.calls.isEmpty());
    EXPECT_EQ(call(QStringLiteral("getPendingImports")), MethodResult::success(f.queue.pendingImportsJSON()));

    // No arguments, a number as id, and a bare string in place of a map. Each is answered with
    // success and clears nothing, so the caller cannot tell from the answer that its id was not
    // used.
    for (const QVariant &arguments : {QVariant(), QVariant(QVariantMap{{QStringLiteral("id"), 7}}), QVariant(id)})
        EXPECT_EQ(call(QStringLiteral("clearPendingImport"), arguments), MethodResult::success());
    // The manifest and the text are both still there after the three calls.
    EXPECT_EQ(f.files().size(), 2);
    EXPECT_EQ(call(QStringLiteral("clearPendingImport"), QVariantMap{{QStringLiteral("id"), id}}),
              MethodResult::success());
    EXPECT_TRUE(f.files().isEmpty());
    // An empty queue is an empty JSON array, not an empty string, so the library can parse the
    // answer either way.
    EXPECT_EQ(call(QStringLiteral("getPendingImports")), MethodResult::success(QStringLiteral("[]")));
    EXPECT_EQ(call(QStringLiteral("removeAll")), MethodResult::notImplemented());

    // With the channel, each staging announces itself once the call has returned.
    f.queue.setChannel(MethodChannel(channelName, &host, QStringLiteral("library")));
    f.queue.enqueue(QStringLiteral("after"));
    // The notice must not go out inside enqueue. It arrives only after control has returned, hence
    // the wait on the next line.
    EXPECT_TRUE(library.calls.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !library.calls.isEmpty(); }, 5000));
    EXPECT_EQ(library.methods(), QStringList{QStringLiteral("serviceImportAvailable")});
}

// Starts the real program four times while this process plays the running instance: text on
// standard input, an empty selection, a file in another encoding and a missing file.
TEST(HostServiceImportQueueTest, ImportCommandHandsOverToTheRunningInstance)
{
    // The program finds this process as the running Oratelle: same user, same data folder.
    const QString previousName = QCoreApplication::applicationName();
    // Set before the instance name and the default queue are used below, so that both match those
    // of the started program.
    QCoreApplication::setApplicationName(QStringLiteral("Oratelle"));
    InstanceServer running(defaultInstanceName());
    ASSERT_TRUE(running.listen());
    // Listening starts before the command does, so its notice cannot be missed.
    QSignalSpy notices(&running, &InstanceServer::noticeReceived);

    QProcess command;
    command.setProgram(QString::fromUtf8(qgetenv("ORATELLE_BINARY_DIR")) + QStringLiteral("/Oratelle"));
    // The dash makes the program read the text from standard input.
    command.setArguments({QStringLiteral("--import-text"), QStringLiteral("-")});
    command.start();
    command.write("\n  Hello from the selection\n\n");
    // Closing gives the program its end of input; without it, it would go on waiting for more
    // text.
    command.closeWriteChannel();
    // The instance that the command talks to lives in this process, so the wait has to keep
    // handling events here.
    ASSERT_TRUE(waitUntil([&] { return command.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }, 5000));
    // The notice carries no text. It only says that the queue has something new, and the text is
    // then looked up there.
    EXPECT_EQ(notices.first().first().toString(), serviceImportNotice);

    // The text came through the queue, not the socket.
    const QList<ServiceImportManifest> staged = ServiceImportQueue().readManifests();
    ASSERT_EQ(staged.size(), 1);
    QFile text(staged.first().items.first().path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Hello from the selection"));
    // The default queue is not in a temporary folder, so what is staged here must be cleared. It
    // would otherwise spoil the checks for an empty queue below and use up places in later tests.
    ServiceImportQueue().clearPendingImport(staged.first().id);

    // A refusal: the message on standard error, exit 1.
    command.start();
    // The program and its arguments were kept from the first start; only the input differs.
    command.write(" \n ");
    command.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return command.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(command.exitCode(), 1);
    EXPECT_TRUE(command.readAllStandardError().contains("Oratelle could not read any text from the selection."));
    EXPECT_TRUE(ServiceImportQueue().readManifests().isEmpty());

    // A file in a legacy encoding (GBK, written by iconv) is staged as the text it holds.
    QTemporaryDir files;
    const QString chinese = QStringLiteral("各位同事，大家好。今天我站在讲台上，想和大家一起回顾过去一年的工作。");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "GBK", "-o", files.filePath(QStringLiteral("gbk.txt"))});
    // The characters go in as UTF-8, and iconv writes the GBK file that the command then reads.
    iconv.write(chinese.toUtf8());
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished(30000) && iconv.exitCode() == 0) << "iconv (libc-bin) is needed";
    // A path in place of the dash: the program opens the file itself, so nothing is written to its
    // input.
    command.setArguments({QStringLiteral("--import-text"), files.filePath(QStringLiteral("gbk.txt"))});
    command.start();
    ASSERT_TRUE(waitUntil([&] { return command.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    const QList<ServiceImportManifest> legacy = ServiceImportQueue().readManifests();
    ASSERT_EQ(legacy.size(), 1);
    QFile legacyText(legacy.first().items.first().path);
    ASSERT_TRUE(legacyText.open(QIODevice::ReadOnly));
    // The staged copy is UTF-8 whatever the encoding of the source, so readers of the queue need
    // not detect one.
    EXPECT_EQ(QString::fromUtf8(legacyText.readAll()), chinese);
    ServiceImportQueue().clearPendingImport(legacy.first().id);

    // A file that cannot be read is named as such.
    const QString missing = files.filePath(QStringLiteral("missing.txt"));
    command.setArguments({QStringLiteral("--import-text"), missing});
    command.start();
    ASSERT_TRUE(waitUntil([&] { return command.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(command.exitCode(), 1);
    const QString refusal = QString::fromUtf8(command.readAllStandardError());
    EXPECT_TRUE(
        refusal.contains(QStringLiteral("Oratelle could not read \"%1\": No such file or directory.").arg(missing)))
        << refusal.toStdString();
    EXPECT_TRUE(ServiceImportQueue().readManifests().isEmpty());
    // The name belongs to the whole test process, so it is put back for the tests that follow.
    QCoreApplication::setApplicationName(previousName);
}

namespace {
// The program, started as another program would start it to hand over text.
QString oratelleProgram()
{
    return QString::fromUtf8(qgetenv("ORATELLE_BINARY_DIR")) + QStringLiteral("/Oratelle");
}
} // namespace

// Counting the waiting imports and adding one has to be a single step across processes. If two
// commands could both count 49 and then both write, the queue would end above 50.
TEST(HostServiceImportQueueTest, ParallelImportCommandsNeverPassTheCap)
{
    const QString previousName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Oratelle"));
    InstanceServer running(defaultInstanceName());
    ASSERT_TRUE(running.listen());
    ServiceImportQueue queue;
    // Leaves ten free places for twenty commands.
    for (int index = 0; index < 40; ++index)
        queue.enqueue(QStringLiteral("waiting %1").arg(index));

    // A QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> commands;
    // All commands are started before the first is waited for, so that they compete for the last
    // places.
    for (int index = 0; index < 20; ++index) {
        auto command = std::make_unique<QProcess>();
        command->start(oratelleProgram(), {QStringLiteral("--import-text"), QStringLiteral("-")});
        command->write(QStringLiteral("selection %1").arg(index).toUtf8());
        command->closeWriteChannel();
        commands.push_back(std::move(command));
    }
    int staged = 0;
    int refused = 0;
    for (const auto &command : commands) {
        ASSERT_TRUE(waitUntil([&] { return command->state() == QProcess::NotRunning; }, 60000));
        if (command->exitCode() == 0) {
            ++staged;
        } else {
            ++refused;
            const QByteArray refusal = command->readAllStandardError();
            // A refusal for another reason, such as a failure to get at the folder, would also
            // exit with an error. The message proves that the cap was the cause.
            EXPECT_TRUE(refusal.contains("Oratelle already holds 50 unimported selections.")) << refusal.toStdString();
        }
    }
    // Exactly ten, not at most ten: a command must not be turned away while a place is free. 40 +
    // 10 makes the 50 found below.
    EXPECT_EQ(staged, 10);
    EXPECT_EQ(refused, 10);
    const QList<ServiceImportManifest> pending = queue.readManifests();
    EXPECT_EQ(pending.size(), 50);
    // Empties the shared queue again, since it outlives this test.
    for (const ServiceImportManifest &manifest : pending)
        queue.clearPendingImport(manifest.id);
    QCoreApplication::setApplicationName(previousName);
}

// The limit must act while the input is being read, not after all of it is in memory.
TEST(HostServiceImportQueueTest, ImportCommandStopsReadingAtTheAppsLimit)
{
    // 300 MB on standard input: refused once 256 MB are read, with the reason, nothing staged.
    QProcess command;
    // The shell reports the exit code of the last command in a pipe, so the code checked below is
    // the program's and not that of head.
    command.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("head -c 300000000 /dev/zero | '%1' --import-text -").arg(oratelleProgram())});
    ASSERT_TRUE(waitUntil([&] { return command.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(command.exitCode(), 1);
    // This message comes from reading the input and differs from the one the provider gives for a
    // selection that is too large.
    EXPECT_TRUE(
        command.readAllStandardError().contains("Oratelle could not read standard input: Document is too large."));
    EXPECT_TRUE(ServiceImportQueue().readManifests().isEmpty());
}
