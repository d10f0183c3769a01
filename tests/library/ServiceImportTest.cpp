// Imported text through the editor, and the services import queue.
#include "support/library/DocumentFixtures.h"
#include "support/library/ImportFlowSupport.h"

#include "library/documents/DocumentImportErrors.h"
#include "library/documents/ServiceImportDrain.h"
#include "library/documents/ShareImportManifest.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Polls for up to 20 seconds, then hands over the result. For a future with a value, result()
// throws the stored exception again, so a failed import surfaces in the test. For a void future it
// only waits.
template<class T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 20000));
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Counts all openings since the harness was built and not just new ones, so a test waiting for its
// second editor passes 2.
bool waitForOpenings(const FakeScriptEditor &editor, qsizetype count)
{
    return waitUntil([&] { return editor.openings.size() >= count; }, 20000);
}

// Adds the service client and its queue to the import harness. The base is built first, so the
// engine and the screen exist when they are needed, and client must stay declared before queue,
// which takes it. The flow is passed as a callback, so it is looked up when the queue asks for it.
struct QueueHarness : ImportFlowHarness {
    QueueHarness()
        : client(std::make_shared<ServiceImportClient>(&engine)),
          queue(std::make_shared<ServiceImportDrain>(screen(), client, [this] { return flow(); }))
    {
    }
    std::shared_ptr<ServiceImportClient> client;
    std::shared_ptr<ServiceImportDrain> queue;
};

} // namespace

TEST(ServiceImportText, TitlesFromSharedText)
{
    // The title is the first line that is not blank. Runs of white space, here a tab, spaces and
    // the wide space U+3000, become single spaces, and "next" is ignored.
    EXPECT_EQ(titleFromSharedText(QStringLiteral("\n  \n\t Hello \u3000 from\tthe  selection \nnext")),
              QStringLiteral("Hello from the selection"));
    // A no-break space counts as blank too, so no line is left to take a title from.
    EXPECT_EQ(titleFromSharedText(QStringLiteral(" \n\u00A0\n")), std::nullopt);
    // 61 characters outside the Basic Multilingual Plane: 60 whole ones are kept.
    QString astral;
    for (int i = 0; i < 61; ++i)
        astral += QString::fromUcs4(U"\U0001D400", 1);
    const QString title = *titleFromSharedText(astral);
    // Each of these characters takes two QChars, so 60 of them measure 120. A limit applied to
    // size() would keep only 30.
    EXPECT_EQ(title.size(), 120);
    EXPECT_EQ(title.toUcs4().size(), 60);
}

TEST(ServiceImportText, ManifestsAsTheHostWritesThem)
{
    const QJsonObject manifest{
        {"id", 42},
        {"createdAt", "2026-03-05T09:05:00Z"},
        {"items", QJsonArray{QJsonObject{{"path", " /q/a.txt "}, {"fileName", "  "}, {"mimeType", "text/plain"}},
                             QJsonObject{{"path", "   "}}, QJsonValue("not an object"),
                             QJsonObject{{"kind", "file"}, {"path", "/q/b.docx"}, {"fileName", "b.docx"}}}}};
    // The numeric id becomes the text "42". Of the four items, the one with a blank path and the
    // one that is no object are dropped. The first item's path is trimmed, and its blank file name
    // becomes no name at all.
    const ShareImportManifest parsed = parseShareImportManifest(manifest);
    EXPECT_EQ(parsed.id, QStringLiteral("42"));
    ASSERT_EQ(parsed.items.size(), 2);
    EXPECT_EQ(parsed.items.at(0),
              (ShareImportItem{QStringLiteral("/q/a.txt"), std::nullopt, QStringLiteral("text/plain")}));
    EXPECT_EQ(parsed.items.at(1).fileName, QStringLiteral("b.docx"));
    // Missing or mistyped fields inside an object are tolerated and leave empty values; only a
    // root that is not an object throws.
    EXPECT_TRUE(parseShareImportManifest(QJsonObject{{"items", 3}}).items.isEmpty());
    EXPECT_TRUE(parseShareImportManifest(QJsonObject{}).id.isEmpty());
    EXPECT_THROW(parseShareImportManifest(QJsonValue(QJsonArray{})), DocumentFormatError);
    // A reply lists manifests; elements that are not manifests are skipped.
    EXPECT_EQ(parsePendingImports(QStringLiteral("[{\"id\":\"a\"}, 7, {\"id\":\"b\"}]")).size(), 2);
    EXPECT_TRUE(parsePendingImports(QStringLiteral("  ")).isEmpty());
    EXPECT_TRUE(parsePendingImports(QStringLiteral("{}")).isEmpty());
    // A blank reply and valid JSON that is no array both mean an empty queue, but text that does
    // not parse is an error.
    EXPECT_THROW(parsePendingImports(QStringLiteral("[oops")), DocumentFormatError);
}

TEST(ServiceImportText, ItemsAreReadByTypeAndName)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // The name is copied out before the file closes at the end of the lambda, so readers find
        // the complete content.
        return file.fileName();
    };
    const QString plain = write(QStringLiteral("selection"), "  Hello\nworld  ");
    // Text-typed without extension: read as plain text.
    const ShareImportItem plainItem{plain, std::nullopt, QStringLiteral("Text/Plain")};
    // The type is compared without regard to case, and the text is tidied like a TXT document:
    // trimmed, with the single line break turned into a space.
    EXPECT_EQ(await(readShareItem(plainItem)), QStringLiteral("Hello world"));
    // Neither importable nor text: nothing.
    EXPECT_EQ(await(readShareItem({plain, QStringLiteral("photo.png"), QStringLiteral("image/png")})), std::nullopt);
    // A text-typed RTF is read by its path and fails with the unsupported type.
    const QString rtf = write(QStringLiteral("note.rtf"), "{\\rtf1}");
    QFuture<std::optional<QString>> failing = readShareItem({rtf, std::nullopt, QStringLiteral("text/rtf")});
    // await() would throw while fetching the result, so the test first waits for the end and then
    // lets waitForFinished() throw inside the check.
    EXPECT_TRUE(waitUntil([&] { return failing.isFinished(); }, 20000));
    EXPECT_THROW(failing.waitForFinished(), UnsupportedDocumentError);
    // The first item that gives a text wins.
    const QString docx =
        write(QStringLiteral("talk.docx"), docxWithBody(QStringLiteral("<w:p><w:r><w:t>From Word</w:t></w:r></w:p>")));
    // The first item points at a readable text, but its name ends in png and it has no type. It
    // therefore gives nothing, and the search goes on to the Word document.
    ShareImportManifest manifest{QStringLiteral("m"),
                                 {{plain, QStringLiteral("x.png"), std::nullopt}, {docx, std::nullopt, std::nullopt}}};
    EXPECT_EQ(await(readFirstShareItem(manifest)), QStringLiteral("From Word"));
}

TEST(ServiceImportFlow, SavingStoresANewScriptAndSendsTheEventOnce)
{
    ImportFlowHarness harness;
    harness.loadScripts();
    // The future stays unfinished while the editor is open, so the test has to save or leave
    // before it awaits the outcome.
    QFuture<ImportedTextOutcome> outcome =
        openImportedText(harness.flow(), harness.screen(), QStringLiteral("Body"), QStringLiteral("Title"));
    ASSERT_TRUE(waitForOpenings(harness.editor, 1));
    EXPECT_EQ(harness.editor.openings.at(0).route, QStringLiteral("editor_import"));
    EXPECT_EQ(harness.editor.openings.at(0).title, QStringLiteral("Title"));
    EXPECT_EQ(harness.editor.openings.at(0).content, QStringLiteral("Body"));
    // All values differ from the shared ones, so the stored title below shows that the editor's
    // version is kept.
    harness.editor.save(QStringLiteral("Edited title"), QStringLiteral("Edited body"), QStringLiteral("Notes"));
    EXPECT_EQ(await(outcome), ImportedTextOutcome::saved);
    EXPECT_TRUE(waitUntil([&] { return harness.storedTitles().contains(QStringLiteral("Edited title")); }));
    EXPECT_EQ(harness.capturedCount(QStringLiteral("import_script_share")), 1);

    // Leaving without saving discards.
    QFuture<ImportedTextOutcome> left =
        openImportedText(harness.flow(), harness.screen(), QStringLiteral("B"), QStringLiteral("T"));
    ASSERT_TRUE(waitForOpenings(harness.editor, 2));
    harness.editor.leave();
    EXPECT_EQ(await(left), ImportedTextOutcome::discarded);
    // Still 1 from the save above, so a discarded import sends no event.
    EXPECT_EQ(harness.capturedCount(QStringLiteral("import_script_share")), 1);
}

TEST(ServiceImportFlow, ABusySessionDefersWithoutOpeningAnything)
{
    ImportFlowHarness harness;
    harness.loadScripts();
    harness.busy = true;
    // No editor has to be closed here: a busy session ends the call with the deferred outcome, and
    // a message tells the user that the text is kept for later.
    EXPECT_EQ(await(openImportedText(harness.flow(), harness.screen(), QStringLiteral("B"), QStringLiteral("T"))),
              ImportedTextOutcome::deferredForSession);
    EXPECT_TRUE(harness.editor.openings.isEmpty());
    EXPECT_EQ(harness.messageTexts(),
              QStringList{QStringLiteral("Text received. The import will open once the current session ends")});
}

TEST(ServiceImportFlow, AListThatDoesNotLoadInFiveSecondsOffersImportNow)
{
    ImportFlowHarness harness; // the database never opens
    int retries = 0;
    // The last argument is what the "Import now" button of the failure message runs.
    QFuture<ImportedTextOutcome> outcome = openImportedText(harness.flow(), harness.screen(), QStringLiteral("B"),
                                                            QStringLiteral("T"), [&] { ++retries; });
    // Each round moves the fake time by 50 ms, so 100 rounds reach the five-second limit and two
    // more are spare. Events are processed on both sides, so that work waiting in the loop can
    // start timers and expired timers can deliver their result.
    for (int step = 0; step < 102 && !outcome.isFinished(); ++step) {
        QCoreApplication::processEvents();
        harness.timers.advanceMs(50);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(await(outcome), ImportedTextOutcome::failed);
    EXPECT_GE(harness.timers.elapsedMs(), 5000);
    ASSERT_EQ(harness.messages.size(), 1);
    EXPECT_EQ(harness.messages.at(0).text, QStringLiteral("Your script list is still loading. The imported text is "
                                                          "kept — please try again shortly"));
    EXPECT_EQ(harness.messages.at(0).actionLabel, QStringLiteral("Import now"));
    // The call has already ended as failed. The button starts nothing by itself beyond the
    // callback, so one press counts one retry.
    harness.messages.at(0).action();
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(harness.editor.openings.isEmpty());
}

TEST(ServiceImportDrain, AManifestThatCanNeverImportLeavesTheQueueWithOneNotice)
{
    QueueHarness harness;
    harness.loadScripts();
    // White space only, so it can never give a text. Left in the queue, it would bring the same
    // notice at every start.
    harness.host.enqueueText(QStringLiteral("empty"), "   \n", harness.dir.path());
    harness.host.enqueueText(QStringLiteral("good"), "Hello from the selection\n\nmore text\n", harness.dir.path());
    QFuture<void> drained = harness.queue->drainServiceImports();
    // The failure of "empty" must not end the drain, or the editor would not open for "good".
    ASSERT_TRUE(waitForOpenings(harness.editor, 1));
    EXPECT_EQ(harness.editor.openings.at(0).title, QStringLiteral("Hello from the selection"));
    // The text of this import keeps its paragraph break and loses only the final newline; the
    // title is its first line.
    EXPECT_EQ(harness.editor.openings.at(0).content, QStringLiteral("Hello from the selection\n\nmore text"));
    harness.editor.save(QStringLiteral("Hello"), QStringLiteral("Hello from the selection\n\nmore text"));
    await(drained);
    // Both manifests are cleared in queue order, one after its failure and the other after the
    // save.
    EXPECT_EQ(harness.host.cleared, (QStringList{QStringLiteral("empty"), QStringLiteral("good")}));
    EXPECT_TRUE(harness.host.queue.isEmpty());
    EXPECT_EQ(harness.messageTexts(), QStringList{QStringLiteral("Share import failed: Imported document is empty")});
    EXPECT_FALSE(harness.queue->hasPendingImports());
    EXPECT_FALSE(harness.queue->isDraining());

    // The next start finds nothing to say.
    await(harness.queue->drainServiceImports());
    // The count stays at the one notice from before, since the failed manifest is no longer in the
    // queue.
    EXPECT_EQ(harness.messageTexts().size(), 1);
}

TEST(ServiceImportDrain, APdfThatEndsItsReaderLeavesTheQueueWithANotice)
{
    // A reader that aborts, as poppler does on a document it cannot cope with.
    QTemporaryDir readerDir;
    const QString reader = readerDir.filePath(QStringLiteral("reader.sh"));
    QFile script(reader);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script first reads all its input, so that the writing side can finish, and then ends
    // itself with an abort signal. This gives a crash and not an ordinary error code.
    script.write("#!/bin/sh\ncat >/dev/null\nkill -ABRT $$\n");
    script.close();
    // Without the execute permission the reader could not be started at all, and the test would
    // meet a different failure.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ORATELLE_PDF_READER", QFile::encodeName(reader));
    QueueHarness harness;
    harness.loadScripts();
    harness.host.enqueueText(QStringLiteral("talk"), "%PDF-1.4 ...", harness.dir.path(), QStringLiteral("talk.pdf"));
    await(harness.queue->drainServiceImports());
    // The variable applies to the whole test process, so it is removed once the drain is over;
    // later tests would otherwise run the aborting reader.
    qunsetenv("ORATELLE_PDF_READER");
    // The same document would stop the reader again, so the manifest is cleared although nothing
    // was imported.
    EXPECT_EQ(harness.host.cleared, QStringList{QStringLiteral("talk")});
    EXPECT_EQ(harness.messageTexts(),
              QStringList{QStringLiteral("Share import failed: PDF could not be read: the reader stopped on it")});
    EXPECT_TRUE(harness.editor.openings.isEmpty());
}

TEST(ServiceImportDrain, OneDrainPerBurstOfAnnouncements)
{
    QueueHarness harness;
    harness.loadScripts();
    // The handler returns the drain's future, so an announcement is answered only when the drain
    // it started has ended.
    harness.client->setServiceImportAvailableHandler([&] { return harness.queue->drainServiceImports(); });
    harness.host.enqueueText(QStringLiteral("a"), "First\n", harness.dir.path());
    harness.host.announce();
    ASSERT_TRUE(waitForOpenings(harness.editor, 1));
    // More text arrives while the editor is open: the running drain picks it up.
    harness.host.enqueueText(QStringLiteral("b"), "Second\n", harness.dir.path());
    harness.host.announce();
    harness.host.announce();
    // Gives a wrongly started second drain time to show itself before the counts are checked.
    QTest::qWait(50);
    EXPECT_EQ(harness.editor.openings.size(), 1);
    EXPECT_EQ(harness.host.fetches, 1);
    // The two later announcements find a drain already running and are answered without waiting
    // for it.
    EXPECT_EQ(harness.host.announcementsAnswered, 2); // the first waits for its drain
    harness.editor.leave();
    ASSERT_TRUE(waitForOpenings(harness.editor, 2));
    EXPECT_EQ(harness.editor.openings.at(1).content, QStringLiteral("Second"));
    harness.editor.leave();
    EXPECT_TRUE(waitUntil([&] { return !harness.queue->isDraining(); }, 20000));
    // Both editors were left without saving, yet both manifests are cleared: a discarded import
    // counts as dealt with and is not offered again.
    EXPECT_EQ(harness.host.cleared, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The first fetch saw only "a", as "b" arrived later. The second brings "b", and the third
    // finds the queue empty.
    EXPECT_EQ(harness.host.fetches, 3);
    // The first announcement is answered last, once the whole drain is over, which makes three.
    EXPECT_TRUE(waitUntil([&] { return harness.host.announcementsAnswered == 3; }, 20000));
}

TEST(ServiceImportDrain, DeferredImportsWaitForTheSessionToEnd)
{
    QueueHarness harness;
    harness.loadScripts();
    harness.busy = true;
    harness.host.enqueueText(QStringLiteral("a"), "Queued text\n", harness.dir.path());
    // The drain itself ends, but the manifest stays with the host and is remembered as pending, so
    // no text is lost while the session runs.
    await(harness.queue->drainServiceImports());
    EXPECT_TRUE(harness.queue->hasPendingImports());
    EXPECT_TRUE(harness.host.cleared.isEmpty());
    harness.queue->retryPendingImports(); // still busy: nothing
    EXPECT_FALSE(harness.queue->isDraining());
    harness.busy = false;
    // Nothing is returned to wait for, so the test follows the retry through the editor opening
    // and isDraining().
    harness.queue->retryPendingImports();
    ASSERT_TRUE(waitForOpenings(harness.editor, 1));
    harness.editor.save(QStringLiteral("Queued text"), QStringLiteral("Queued text"));
    EXPECT_TRUE(waitUntil([&] { return !harness.queue->isDraining(); }, 20000));
    // Cleared only now, after the save; clearing at the deferral would have lost the text.
    EXPECT_EQ(harness.host.cleared, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(harness.queue->hasPendingImports());
}

TEST(ServiceImportDrain, RepliesThatAreNotJsonOrMissingAndManifestsWithoutText)
{
    QueueHarness harness;
    harness.loadScripts();
    harness.host.rawReply = QStringLiteral("not json");
    // The reply cannot be parsed, and the drain reports this as a message and does not fail its
    // future.
    await(harness.queue->drainServiceImports());
    ASSERT_EQ(harness.messages.size(), 1);
    // Only the beginning is compared, as the rest is the wording of the parse error.
    EXPECT_TRUE(harness.messages.at(0).text.startsWith(QStringLiteral("Share import failed: ")))
        << harness.messages.at(0).text.toStdString();

    // No handler on the host side: an empty queue.
    QueueHarness quiet;
    quiet.host.channel.setMethodCallHandler({});
    await(quiet.queue->drainServiceImports());
    // A host without the import service is a normal case, so the user is told nothing.
    EXPECT_TRUE(quiet.messages.isEmpty());

    // Only an image: the supported-types notice, and the manifest is discarded.
    QueueHarness images;
    images.loadScripts();
    // Appended directly and not through enqueueText, because the item's type alone has to rule it
    // out and its content plays no part.
    images.host.queue.append(QJsonObject{
        {"id", "img"}, {"items", QJsonArray{QJsonObject{{"path", "/x/p.png"}, {"mimeType", "image/png"}}}}});
    await(images.queue->drainServiceImports());
    EXPECT_EQ(images.messageTexts(),
              QStringList{QStringLiteral("Only plain text, TXT, and Markdown shares are supported for now")});
    // The image would be just as unusable at the next start, so the manifest leaves the queue with
    // its notice.
    EXPECT_EQ(images.host.cleared, QStringList{QStringLiteral("img")});
}

TEST(ServiceImportPicker, PickedDocumentsOpenInTheEditorOrSayWhyNot)
{
    ImportFlowHarness harness;
    harness.loadScripts();
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(harness.dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    harness.picker->answer = QStringList{write(QStringLiteral("Keynote.md"), "# Keynote\nFirst line")};
    QFuture<void> picked = importDocumentFromPicker(harness.screen(), harness.flow());
    ASSERT_TRUE(waitForOpenings(harness.editor, 1));
    EXPECT_EQ(harness.picker->offered, (QStringList{"txt", "md", "markdown", "docx", "pdf"}));
    EXPECT_EQ(harness.editor.openings.at(0).title, QStringLiteral("Keynote"));
    // Markdown keeps its line break, while the same break in a TXT file would become a space.
    EXPECT_EQ(harness.editor.openings.at(0).content, QStringLiteral("# Keynote\nFirst line"));
    harness.editor.leave();
    await(picked);

    // An empty path stands for a chosen file that cannot be reached, which brings the message
    // about access.
    harness.picker->answer = QStringList{QString()};
    await(importDocumentFromPicker(harness.screen(), harness.flow()));
    // No answer at all means that the user cancelled the picker, and that must stay silent.
    harness.picker->answer = std::nullopt;
    await(importDocumentFromPicker(harness.screen(), harness.flow()));
    harness.picker->answer = QStringList{write(QStringLiteral("old.rtf"), "{\\rtf1}")};
    await(importDocumentFromPicker(harness.screen(), harness.flow()));
    // Three calls give two messages: one for the unreachable file, none for the cancelled picker
    // and one for the unsupported type.
    EXPECT_EQ(
        harness.messageTexts(),
        (QStringList{QStringLiteral("The selected file could not be accessed. Choose it again and grant file access."),
                     QStringLiteral("Import Failed: Unsupported document type: rtf")}));
    // Still the one opening from the Markdown file, so none of the three later calls reached the
    // editor.
    EXPECT_EQ(harness.editor.openings.size(), 1);
}

TEST(ServiceImportPicker, ImportFileIntoTheOpenEditor)
{
    ImportFlowHarness harness;
    QFile file(harness.dir.filePath(QStringLiteral("Notes.TXT")));
    file.open(QIODevice::WriteOnly);
    file.write("Hello\nworld");
    // The file object stays in scope, so it has to be closed here for its buffered bytes to reach
    // the disk before the import reads them.
    file.close();
    harness.picker->answer = QStringList{file.fileName()};
    std::optional<ImportedDocument> applied;
    // The document goes to the callback and no new editor opens, so this route works without the
    // script list being loaded first.
    await(importFileIntoEditor(harness.screen(), [&](const ImportedDocument &document) { applied = document; }));
    // The extension is recognised in capitals and left out of the title, and the line break
    // becomes a space as for other TXT files.
    EXPECT_EQ(applied, (ImportedDocument{QStringLiteral("Notes"), QStringLiteral("Hello world")}));
    EXPECT_EQ(harness.messageTexts(), QStringList{QStringLiteral("File imported successfully")});
}
