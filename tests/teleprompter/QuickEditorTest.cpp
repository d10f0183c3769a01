// The quick editor: caret and scroll positions, refusals, saving in place and closing, the exit
// question, failures that keep the text, the menu's Save while it is open; a screenshot.
#include "support/teleprompter/FollowTestSupport.h"

#include "core/AppLocalizations.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/MessageArea.h"
#include "library/DatabaseService.h"
#include "library/QuickEditText.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"
#include "library/ui/QuickScriptEditor.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/ui/QuickEdit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace followtest;

namespace {

// A long script: numbered sentences, five to a paragraph.
QString longScript(int sentences)
{
    // Numbers start at 0, and a sentence whose index leaves 4 when divided by 5 ends its
    // paragraph: sentences 0 to 4 form the first one and 4 is followed by a line break. The other
    // sentences are followed by a space.
    QString text;
    for (int i = 0; i < sentences; ++i) {
        text += QStringLiteral("Sentence number %1 says a few more words to fill the line.").arg(i);
        text += (i % 5 == 4) ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

// Runs the editor against a real database service in a temporary directory, with a fake clock and
// fake timers. A plain widget stands for the prompter screen, and the callbacks the editor uses to
// reach that screen only record what they were asked. A test usually calls select(), then open(),
// works on the returned dialog and reads the result back with storedContent().
class QuickEditorHarness
{
public:
    // The option functions run inside the initialiser list and use members, so they depend on the
    // declaration order: dir, clock and timers exist before the service, and the service before
    // the follow harness.
    QuickEditorHarness()
        : clock(QDateTime(QDate(2026, 6, 1), QTime(8, 0))), timers(&clock),
          prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
          service(serviceOptions()), follow(followOptions())
    {
        installAppTranslator(EnglishLocalizations::instance());
        service.openDatabase(prefs);
        screenWidget.resize(1000, 760);
        screenWidget.show();
        // Two registrations are the starting point: an empty one for the home and one for the
        // prompter on top. Tests compare recordCount() with 2 to see that the editor has added
        // nothing or has removed its own.
        registry()->registerMenuCommands(&homeOwner, MenuCommandHandlers::empty());
        MenuCommandHandlers prompter = MenuCommandHandlers::empty();
        // The handlers do nothing but are set, so a test can tell from the merged handlers whether
        // the prompter's entry is still in effect.
        prompter.onTogglePrompter = [] {};
        prompter.onSave = [] {};
        registry()->registerMenuCommands(&prompterOwner, prompter);
    }
    // A failed ASSERT returns from the test early and can leave dialogs open. They are closed
    // here, before any member is destroyed.
    ~QuickEditorHarness()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                delete widget;
        // An editor still open waits for its dialog: let that wait end while its services live.
        drainEvents();
    }

    // The options hold plain pointers to the harness's timers and clock, which therefore have to
    // outlive the service.
    DatabaseService::Options serviceOptions()
    {
        DatabaseService::Options options;
        options.documentsDirectory = dir.filePath(QStringLiteral("Documents"));
        options.database.busyTimeoutMs = 0;
        options.timers = &timers;
        options.clock = &clock;
        return options;
    }
    FollowHarnessOptions followOptions()
    {
        FollowHarnessOptions options;
        // Both overrides lead to the harness's own service, so the editor saves into the same
        // database that repository() reads.
        options.extraOverrides = {
            databaseServiceProvider.overrideWithValue(&service),
            scriptActionsProvider.overrideWith([this](ProviderRef &ref) {
                // The lambda captures the harness, so script times come from the fake clock and
                // the actions must not be used after the harness is gone.
                return std::make_shared<ScriptActions>(ref.container(), timers, [this] { return clock.now(); });
            }),
        };
        return options;
    }

    ProviderContainer &container() { return *follow.container; }
    std::shared_ptr<MenuCommandRegistry> registry() { return container().notifier(menuCommandRegistryProvider); }

    // Stores and selects a script with this content.
    OraScript select(const QString &content)
    {
        const qint64 id =
            container().read(scriptActionsProvider)->createScriptRecord(content, QString(), QStringLiteral("Talk"));
        // Read back from the database, so the selected script carries the stored id and content.
        // The dereference relies on the record having just been created.
        const OraScript script = *repository().findActiveScript(id);
        container().notifier(selectedScriptProvider)->setState(script);
        return script;
    }
    // Built anew for each call, straight over the database. Checks made with it see what is
    // stored, not what a provider still holds.
    ScriptRepository repository()
    {
        return ScriptRepository(
            service.database(), [] {}, [this] { return clock.now(); });
    }
    QString storedContent(qint64 id)
    {
        const std::optional<OraScript> script = repository().findActiveScript(id);
        // The marker keeps a deleted script apart from one whose content is empty.
        return script ? script->content : QStringLiteral("<deleted>");
    }

    // Builds what the editor gets from its screen. The callbacks capture the harness, so they are
    // valid only while it lives.
    QuickEditScreen screen()
    {
        QuickEditScreen result;
        result.widget = &screenWidget;
        result.container = &container();
        result.showSnackMessage = [this](const QString &text) { snacks.append(text); };
        result.requestStopRecognition = [this](const QString &reason, bool keepHighlight) {
            // The suffix makes the highlight flag part of the record: a comparison with the bare
            // reason also checks that keepHighlight was false.
            stopRequests.append(reason + (keepHighlight ? QStringLiteral(" keep") : QString()));
            // Recognition goes idle even when stopError is set, so a test's failed stop shows only
            // in the returned future.
            container().notifier(speechRecognitionStateProvider)->setState(SpeechRecognitionState::idle);
            return readyFuture(stopError);
        };
        return result;
    }

    // Returns the dialog, or null when opening was refused. Each call replaces closed, so that
    // future belongs to the latest attempt.
    QuickScriptEditorDialog *open()
    {
        closed = openQuickEdit(screen());
        drainEvents();
        return dialog();
    }
    static QuickScriptEditorDialog *dialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QuickScriptEditorDialog *>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }
    // Finds the question about unsaved changes by its object name; null when it isn't showing.
    static QDialog *exitDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("discard-changes-dialog") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    }
    // Inserts at the caret without key events. textCursor() returns a copy, so it has to be set
    // back to move the caret behind the new text; a following call then continues there.
    static void type(QuickScriptEditorDialog *editor, const QString &text)
    {
        QTextCursor cursor = editor->field()->textCursor();
        cursor.insertText(text);
        editor->field()->setTextCursor(cursor);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the follow harness with its container goes before the service, and the service
    // before its timers, clock and directory.
    QTemporaryDir dir;
    FakeClock clock;
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs;
    DatabaseService service;
    FollowHarness follow;
    QWidget screenWidget;
    // Only the addresses are used, as two distinct owners for the registry.
    int homeOwner = 0, prompterOwner = 0;
    QStringList snacks;
    QStringList stopRequests;
    // When set, the next stop request fails with this text.
    std::optional<QString> stopError;
    QFuture<void> closed;
};

} // namespace

// Checks two positions for a focus and a viewport: the caret index, and the anchor index, which is
// empty when nothing is known to scroll to.
TEST(QuickEditorPositions, CaretAndScrollStartAtTheSentenceBeingRead)
{
    const QString hello = QStringLiteral("Hello. World");
    const QString spaced = QStringLiteral("  \n\tFirst line. Then, more; and\u3000more");
    const QString longText = longScript(20);
    // Only the end of the partial is set; the other positions stay 0 and can't account for a
    // result.
    auto focusAt = [](qint64 partialEnd) { return VisualFocusState{0, partialEnd, 0, 0}; };
    // The middle of 100 and 201 is 150.5, which is expected to round up to 151.
    const ViewportCharRange viewport{100, 201};
    struct Row {
        const char *name;
        QString text;
        qint64 partialEnd;
        std::optional<ViewportCharRange> viewport;
        qint64 caret;
        std::optional<qint64> anchor;
    };
    // In "Hello. World" the full stop is at 5 and W at 7, so a partial ending at 9 gives 7. With
    // no delimiter before index 3 the index itself is kept. Index 40 lies past the 12 characters
    // and still gives 7. With only a viewport, the caret goes to its middle, while the anchor is
    // the start of the sentence around its first character. An empty viewport counts as none.
    const Row rows[] = {
        {"after a full stop", hello, 9, std::nullopt, 7, 7},
        {"no delimiter before", hello, 3, std::nullopt, 3, 3},
        {"viewport middle", longText, 0, viewport, 151, QuickEdit::sentenceStartBefore(100, longText)},
        {"empty viewport", longText, 0, ViewportCharRange{50, 50}, 0, std::nullopt},
        {"nothing known", longText, 0, std::nullopt, 0, std::nullopt},
        {"empty text", QString(), 4, viewport, 0, std::nullopt},
        {"comma is not a delimiter", spaced, 22, std::nullopt, 16, 16},
        {"after a semicolon", spaced, 33, std::nullopt, 28, 28},
        {"past the end", hello, 40, std::nullopt, 7, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quickEditStartIndex(focusAt(row.partialEnd), row.text, row.viewport), row.caret);
        EXPECT_EQ(quickEditAnchorIndex(focusAt(row.partialEnd), row.text, row.viewport), row.anchor);
    }
    // Leading blanks are skipped up to the first text; full-width delimiters end sentences.
    EXPECT_EQ(QuickEdit::sentenceStartBefore(0, spaced), 4);
    // The full stop is at 2, so the sentence starts at 3.
    EXPECT_EQ(QuickEdit::sentenceStartBefore(5, QStringLiteral("你好。世界")), 3);
    // Two delimiters in a row at 2 and 3 count as one end, and the blank at 4 is skipped.
    EXPECT_EQ(QuickEdit::sentenceStartBefore(6, QStringLiteral("你好！？ 世界")), 5);
    EXPECT_EQ(QuickEdit::sentenceStartBefore(3, QStringLiteral("x;\u3000y")), 2); // only ASCII blanks are skipped
}

// Refusals come back as no dialog plus one message: first without a selected script, then with one
// in each of the four recording states listed.
TEST(QuickEditorOpening, RefusesWithoutScriptOrWhileRecording)
{
    QuickEditorHarness h;
    EXPECT_EQ(h.open(), nullptr);
    EXPECT_EQ(h.snacks, QStringList{QStringLiteral("No script selected")});
    h.select(QStringLiteral("Hello. World"));
    for (VideoRecordingStatus status : {VideoRecordingStatus::preparing, VideoRecordingStatus::recording,
                                        VideoRecordingStatus::paused, VideoRecordingStatus::saving}) {
        h.snacks.clear();
        h.container().notifier(videoRecordingProvider)->setState(copyRecordingState({}, status));
        EXPECT_EQ(h.open(), nullptr);
        EXPECT_EQ(h.snacks, QStringList{QStringLiteral("录制中暂时不能编辑文稿")});
    }
    // A refused attempt must leave no menu registration behind; only the harness's two remain.
    EXPECT_EQ(h.registry()->recordCount(), 2);
}

// With the focus in the middle of a long script, the editor should open with the caret at the
// start of that sentence and the text scrolled to it.
TEST(QuickEditorOpening, CaretAtTheReadingSentenceAndTextScrolledToIt)
{
    QuickEditorHarness h;
    const QString text = longScript(200);
    h.select(text);
    // Three characters into the word "number", so the caret has to move back to reach the start of
    // the sentence.
    const qint64 reading = text.indexOf(QStringLiteral("number 150 says")) + 3;
    h.container().read(renderedFocusNotifier)->setValue(VisualFocusState{reading, reading, reading, text.size()});
    QuickScriptEditorDialog *editor = h.open();
    ASSERT_TRUE(editor);
    drainEvents();
    const qint64 sentence = text.indexOf(QStringLiteral("Sentence number 150"));
    EXPECT_EQ(editor->field()->textCursor().position(), sentence);
    EXPECT_EQ(editor->scrollTarget(), sentence);
    EXPECT_TRUE(editor->field()->hasFocus());
    const QScrollBar *bar = editor->field()->verticalScrollBar();
    EXPECT_GT(bar->value(), 0);
    // Near the end of a text the bar can't reach the target's offset, so the expected value is
    // capped at its maximum.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), int(std::lround(editor->textOffsetOf(sentence)))));
    // The target's line is the first one shown.
    const QRect caret = editor->field()->cursorRect();
    EXPECT_GE(caret.top(), 0);
    // Allows up to two line heights plus a small margin, so the check doesn't depend on exact font
    // metrics.
    EXPECT_LT(caret.top(), 2 * editor->field()->fontMetrics().lineSpacing() + 16);
    EXPECT_LE(editor->width(), QuickScriptEditorDialog::maxWidth);
    // The harness's window is 760 high, so the editor may take at most 532.
    EXPECT_LE(editor->height(), int(760 * 0.7));
    // Typed only after the position checks, because inserting text moves the caret.
    QuickEditorHarness::type(editor, QStringLiteral("Fixed here. "));
    saveScreenshot(editor, QStringLiteral("quick-editor-en.png"));
}

// Opens the editor twice: unchanged, where Cancel closes it at once, and changed, where Cancel and
// Escape both ask first.
TEST(QuickEditorClosing, CancelAsksOnlyAfterChanges)
{
    QuickEditorHarness h;
    const OraScript script = h.select(QStringLiteral("Hello. World"));
    QuickScriptEditorDialog *editor = h.open();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("quick-editor-cancel")), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(h.closed.isFinished());
    // Closing has withdrawn the editor's menu registration, leaving the harness's two.
    EXPECT_EQ(h.registry()->recordCount(), 2);

    editor = h.open();
    QuickEditorHarness::type(editor, QStringLiteral("Again. "));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("quick-editor-cancel")), Qt::LeftButton);
    drainEvents();
    QDialog *question = QuickEditorHarness::exitDialog();
    ASSERT_TRUE(question);
    // Cancelling the question returns to the editor with the typed text still there.
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discard-changes-cancel")), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->field()->toPlainText().contains(QStringLiteral("Again. ")));

    // Escape must take the same way as Cancel and ask again, since the changes are still unsaved.
    QTest::keyClick(editor, Qt::Key_Escape);
    drainEvents();
    question = QuickEditorHarness::exitDialog();
    ASSERT_TRUE(question);
    // The pointer turns null when the dialog is deleted, so the check below accepts both a deleted
    // and a hidden dialog without touching freed memory.
    const QPointer<QuickScriptEditorDialog> closing = editor; // it deletes itself once closed
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discard-changes-discard")), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(!closing || !closing->isVisible());
    EXPECT_TRUE(h.closed.isFinished());
    // Discarding must not have written anything.
    EXPECT_EQ(h.storedContent(script.id), QStringLiteral("Hello. World"));
}

// Follows one editor through three saves: Ctrl+S and the menu's Save keep it open, Ctrl+Enter
// closes it. The caret stays behind the text typed last, so each addition lands after the one
// before.
TEST(QuickEditorSaving, CtrlSStoresAndStaysOpenAndTheMenuSaveDoesTheSame)
{
    QuickEditorHarness h;
    const OraScript script = h.select(QStringLiteral("Hello. World"));
    QuickScriptEditorDialog *editor = h.open();
    ASSERT_TRUE(editor);
    auto *status = editor->findChild<QLabel *>(QStringLiteral("quick-editor-status"));
    EXPECT_EQ(status->toolTip(), QStringLiteral("Saved"));
    // Nothing has changed yet, so there is nothing to save.
    EXPECT_FALSE(editor->findChild<QPushButton *>(QStringLiteral("quick-editor-save"))->isEnabled());

    // While open, the menu's Save is the editor's and the Prompter items fall back to the home's.
    const MenuCommandHandlers merged = h.registry()->mergedMenuCommandHandlers();
    EXPECT_FALSE(merged.onTogglePrompter);
    ASSERT_TRUE(merged.onSave);

    // The two leading blanks are there to show that the stored text is trimmed.
    QuickEditorHarness::type(editor, QStringLiteral("  Fixed. "));
    EXPECT_EQ(status->toolTip(), QStringLiteral("Pending Save"));
    QTest::keyClick(editor->field(), Qt::Key_S, Qt::ControlModifier);
    // Saving finishes asynchronously, so the results can be read only once isSaving() is false.
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
    drainEvents();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(status->toolTip(), QStringLiteral("Saved"));
    EXPECT_EQ(h.storedContent(script.id), QStringLiteral("Fixed. Hello. World")); // trimmed
    EXPECT_EQ(editor->savedText(), editor->field()->toPlainText());
    // The prepared script and the selected script must both carry the new text, so the prompter
    // goes on with what was stored.
    EXPECT_EQ(h.follow.read(preparedScriptProvider)->rawText, h.storedContent(script.id));
    EXPECT_EQ(h.container().read(selectedScriptProvider)->content, h.storedContent(script.id));

    QuickEditorHarness::type(editor, QStringLiteral("More. "));
    // Fetched from the registry again, so the call goes through the handlers in effect now.
    h.registry()->mergedMenuCommandHandlers().onSave();
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_TRUE(editor->isVisible());
    // "More." stands after "Fixed.", so saving has not sent the caret back to the start.
    EXPECT_TRUE(h.storedContent(script.id).startsWith(QStringLiteral("Fixed. More. Hello.")));

    QuickEditorHarness::type(editor, QStringLiteral("Last. "));
    QTest::keyClick(editor->field(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // This key also closes the editor, so the test waits for the closing future and no longer uses
    // the dialog pointer.
    ASSERT_TRUE(waitUntil([&] { return h.closed.isFinished(); }));
    EXPECT_TRUE(h.storedContent(script.id).startsWith(QStringLiteral("Fixed. More. Last. Hello.")));
    EXPECT_EQ(h.registry()->recordCount(), 2);
    // Successful saves show no message on the screen.
    EXPECT_TRUE(h.snacks.isEmpty());
}

// Two saves fail for different reasons, first because recognition can't be stopped, then because
// the script is gone. Both times the editor must stay open with the text.
TEST(QuickEditorSaving, StopsListeningFirstAndKeepsTheTextOnFailure)
{
    QuickEditorHarness h;
    const OraScript script = h.select(QStringLiteral("Hello. World"));
    h.container().notifier(speechRecognitionStateProvider)->setState(SpeechRecognitionState::listening);
    h.stopError = QStringLiteral("stop_timeout");
    QuickScriptEditorDialog *editor = h.open();
    ASSERT_TRUE(editor);
    QuickEditorHarness::type(editor, QStringLiteral("Changed. "));
    // Ctrl+Return would close the editor after a successful save; the failed one must keep it
    // open.
    QTest::keyClick(editor->field(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
    // Exactly one stop was requested, without the suffix for keeping the highlight.
    EXPECT_EQ(h.stopRequests, QStringList{QStringLiteral("quick_edit_save")});
    EXPECT_TRUE(editor->isVisible());
    const QString failure = QStringLiteral("Save failed: unknown_error. Your edits stay in the editor");
    EXPECT_EQ(editor->messageArea()->currentText(), failure);
    // The stop comes before the write, so its failure leaves the stored script untouched.
    EXPECT_EQ(h.storedContent(script.id), QStringLiteral("Hello. World"));
    EXPECT_TRUE(editor->field()->toPlainText().startsWith(QStringLiteral("Changed. ")));

    // The script deleted meanwhile: the same failure, the text kept.
    editor->messageArea()->hideMessage();
    // Stopping would succeed now, which leaves the deleted script as the reason for the failure.
    h.stopError.reset();
    h.container().read(scriptActionsProvider)->deleteScriptRecord(script.id);
    QTest::keyClick(editor->field(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->messageArea()->currentText(), failure);
    // The text still counts as unsaved, so closing would ask before dropping it.
    EXPECT_TRUE(editor->editorHasUnsavedChanges());
}
