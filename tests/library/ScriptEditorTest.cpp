// The script editor page: statistics, unsaved-change tracking, validation, saving and the
// guarded ways out, driven by keys and clicks.
#include "support/library/DatabaseTestSupport.h"

#include "core/AppLocalizations.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptStats.h"
#include "library/ui/ScriptEditorScreen.h"
#include "library/ui/ScriptStatsRow.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// Gives exactly the requested number of words with single spaces between them, and an empty text
// for 0.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

// The editor on a navigator in a window of its own, storing into memory.
struct EditorHarness {
    // Comes before the container, so the directory with the preferences file outlives the
    // providers that use it.
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
    QWidget window;
    Navigator *navigator = nullptr;
    QWidget *home = new QWidget;
    QPointer<ScriptEditorScreen> page; // the page deletes itself when it closes
    // Finishes when the page closes. It holds the script to store, or an invalid value if the page
    // was left without one.
    QFuture<QVariant> result;
    QList<OraScript> inserted, updated;
    // Read at each store call, so a test can make saving fail and then let it work again on the
    // same page.
    bool failStore = false;
    qint64 nextId = 100;

    explicit EditorHarness(ScriptEditorConfig config = {}, QSize size = QSize(1000, 700), bool imported = false)
    {
        setAppLocalizations(&window, EnglishLocalizations::instance());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->push(home, QStringLiteral("/"));
        window.resize(size);
        window.show();
        window.activateWindow();
        // Keys and focus need an active window; without this wait the focus checks would depend on
        // the window system's timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        result = openScriptEditor(home, container, std::move(config), imported);
        page = qobject_cast<ScriptEditorScreen *>(navigator->topPage());
        // Replaces the store after the page is open and before any test input, so a save in place
        // lands in the two lists. On failure the throw comes before the list is touched, so a
        // failed save leaves no entry.
        page->setStore({[this](const OraScript &script) {
                            if (failStore)
                                throw std::runtime_error("disk full");
                            OraScript stored = script;
                            stored.id = nextId++;
                            inserted << stored;
                            return stored;
                        },
                        [this](const OraScript &script) {
                            if (failStore)
                                throw std::runtime_error("disk full");
                            updated << script;
                        }});
        // It opens with the focus in its first field.
        EXPECT_TRUE(waitUntilReady() && waitUntil([this] { return page->isAncestorOf(QApplication::focusWidget()); }));
    }

    // The page is shown and has put its menu commands in place.
    bool waitUntilReady()
    {
        // Tests that run menu commands need the second condition: a visible page whose commands
        // are not yet registered would leave merged() without its entries.
        return waitUntil([this] {
            return page->isVisible() && container.notifier(menuCommandRegistryProvider)->isRegistered(page);
        });
    }

    // The page may already be gone, for instance after a discard, and then there is no dialog
    // either.
    QDialog *dialog() const
    {
        return page ? page->findChild<QDialog *>(QStringLiteral("discard-changes-dialog")) : nullptr;
    }
    // Picks the button by its object name. The assertions in here end only this helper and not the
    // calling test, so the caller still goes on to its own checks.
    void answer(const char *button)
    {
        QDialog *open = dialog();
        ASSERT_NE(open, nullptr);
        open->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // The answered dialog deletes itself; the next question finds a new one.
        ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr; }));
    }
    MenuCommandHandlers merged() { return container.read(menuCommandRegistryProvider); }
    // Types like a user, at the current cursor position. Line breaks are sent as Return, so
    // "Hello\n" becomes five characters and one key.
    void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClicks(field, lines[i]);
        }
    }
    // Depth 2 is the home page with the editor on top of it.
    bool isOpen() const { return navigator->depth() == 2; }
    void saveShot(const QString &name) { saveScreenshot(&window, name); }
};
} // namespace

TEST(ScriptEditorStatsTest, ReadingUnitsAndEstimates)
{
    // An apostrophe or a hyphen inside a word joins it, so these are two words and not four.
    EXPECT_EQ(countReadingUnits(QStringLiteral("don't e-mail")).wordMatches, 2);
    EXPECT_EQ(countReadingUnits(QStringLiteral("rock 'n' roll")).wordMatches, 3);
    // Characters are counted by script: three Han characters and then five kana, with no word in
    // the Western sense.
    EXPECT_EQ(countReadingUnits(QStringLiteral("日本語のテキスト")), (ReadingUnitCounts{0, 3, 5, 0}));
    // "abc123" and "x" are the two words, and the three Hangul syllables are counted on their own
    // in the last field.
    EXPECT_EQ(countReadingUnits(QStringLiteral("한국어 abc123 x")), (ReadingUnitCounts{2, 0, 0, 3}));
    // A Han character outside the basic plane counts as a letter of a word.
    EXPECT_EQ(countReadingUnits(QString::fromUcs4(U"\U00020000\U00020001")), (ReadingUnitCounts{1, 0, 0, 0}));

    struct Case {
        QString text;
        qint64 seconds;
        const char *en, *zh, *ja;
    };
    // The word cases correspond to 150 words a minute, or 0.4 seconds a word: two words take 0.8
    // and show as 1, and 152 take 60.8 and show as 61. Minutes are not turned into hours, so 3600
    // seconds read as 60m.
    const Case cases[] = {
        {QString(), 0, "0s", "0秒", "0秒"},
        {QStringLiteral("two words"), 1, "1s", "1秒", "1秒"},
        {QStringLiteral("一二三四五六七八九十"), 3, "3s", "3秒", "3秒"},
        {words(150), 60, "1m 0s", "1分0秒", "1分 0秒"},
        {words(152), 61, "1m 1s", "1分1秒", "1分 1秒"},
        {words(9000), 3600, "60m 0s", "60分0秒", "60分 0秒"},
        {QStringLiteral("日本語のテキスト"), 2, "2s", "2秒", "2秒"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(estimateReadingTime(c.text), c.seconds);
        EXPECT_EQ(formatReadingTime(c.seconds, AppUiLanguage::english), QString::fromUtf8(c.en));
        EXPECT_EQ(formatReadingTime(c.seconds, AppUiLanguage::simplifiedChinese), QString::fromUtf8(c.zh));
        // Traditional Chinese has no column of its own because it shares the simplified wording.
        // Japanese differs by the space between minutes and seconds.
        EXPECT_EQ(formatReadingTime(c.seconds, AppUiLanguage::traditionalChinese), QString::fromUtf8(c.zh));
        EXPECT_EQ(formatReadingTime(c.seconds, AppUiLanguage::japanese), QString::fromUtf8(c.ja));
    }
    // The script card shows the minutes also under a minute.
    struct CardCase {
        qint64 seconds;
        const char *en, *zh, *ja;
    };
    const CardCase cardCases[] = {
        {0, "0m 0s", "0分0秒", "0分 0秒"},
        {45, "0m 45s", "0分45秒", "0分 45秒"},
        {61, "1m 1s", "1分1秒", "1分 1秒"},
        {3600, "60m 0s", "60分0秒", "60分 0秒"},
    };
    for (const CardCase &c : cardCases) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(formatCardReadingTime(c.seconds, AppUiLanguage::english), QString::fromUtf8(c.en));
        EXPECT_EQ(formatCardReadingTime(c.seconds, AppUiLanguage::simplifiedChinese), QString::fromUtf8(c.zh));
        EXPECT_EQ(formatCardReadingTime(c.seconds, AppUiLanguage::traditionalChinese), QString::fromUtf8(c.zh));
        EXPECT_EQ(formatCardReadingTime(c.seconds, AppUiLanguage::japanese), QString::fromUtf8(c.ja));
    }

    const QList<ScriptStatItem> empty = editorStatItems(QString(), AppUiLanguage::english);
    // An empty text has no characters but still counts as one line.
    EXPECT_EQ(empty[0].value, QStringLiteral("0"));
    EXPECT_EQ(empty[1].value, QStringLiteral("1"));
    EXPECT_EQ(empty[2].value, QStringLiteral("0s"));
    // The characters are a space, "a", a newline, "b" and a newline, which makes 5. The two
    // newlines make three lines, as the empty last one counts.
    const QList<ScriptStatItem> lines = editorStatItems(QStringLiteral(" a\nb\n"), AppUiLanguage::english);
    EXPECT_EQ(lines[0].value, QStringLiteral("5")); // untrimmed
    EXPECT_EQ(lines[1].value, QStringLiteral("3"));
}

TEST(ScriptEditorPageTest, StatusFollowsTheTextsAndTheMenuSaveFollowsTheStatus)
{
    EditorHarness h;
    // A new, empty script has nothing to save, so the button is disabled, and its tooltip repeats
    // the status.
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Unsaved Draft"));
    EXPECT_FALSE(h.page->saveButton()->isEnabled());
    EXPECT_EQ(h.page->saveButton()->toolTip(), QStringLiteral("Unsaved Draft"));
    // The save entry is missing altogether while there is nothing to save, not merely without
    // effect.
    EXPECT_FALSE(h.merged().has(MenuSlot::save));
    EXPECT_EQ(QApplication::focusWidget(), h.page->titleField());

    h.type(h.page->titleField(), QStringLiteral("x"));
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Pending Save"));
    EXPECT_TRUE(h.page->saveButton()->isEnabled());
    EXPECT_TRUE(h.merged().has(MenuSlot::save));
    // Back to the starting texts. The status follows from comparing texts and not from whether a
    // key was ever pressed.
    QTest::keyClick(h.page->titleField(), Qt::Key_Backspace);
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Unsaved Draft"));
    EXPECT_FALSE(h.merged().has(MenuSlot::save));

    // The statistics follow every keystroke.
    h.type(h.page->contentField(), QStringLiteral("two words"));
    // "two words" has 9 characters, and its two words give the one second shown in the third
    // value.
    EXPECT_EQ(h.page->findChild<QLabel *>(QStringLiteral("script-stats-value-0"))->text(), QStringLiteral("9"));
    EXPECT_EQ(h.page->findChild<QLabel *>(QStringLiteral("script-stats-value-2"))->text(), QStringLiteral("1s"));
}

TEST(ScriptEditorPageTest, ImportedAndReopenedTextsStartPending)
{
    ScriptEditorConfig imported;
    imported.initialTitle = QStringLiteral("Imported");
    imported.initialContent = QStringLiteral("Body");
    // The last argument marks the page as an import, which shows in the name of its route.
    EditorHarness h(imported, QSize(1000, 700), true);
    EXPECT_EQ(h.navigator->topName(), QStringLiteral("editor_import"));
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Pending Save"));
    // Typing and deleting brings the imported text back, yet it stays pending, because that text
    // has not been stored anywhere.
    h.type(h.page->contentField(), QStringLiteral("!"));
    QTest::keyClick(h.page->contentField(), Qt::Key_Backspace);
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Pending Save"));

    OraScript stored = makeScript(QStringLiteral("Stored"), QStringLiteral("u-1"), utcAt(1), QStringLiteral("Old"));
    stored.id = 7;
    ScriptEditorConfig reopened;
    reopened.script = stored;
    // The fields show these texts while the stored script remains what they are compared with, so
    // the page opens with changes pending.
    reopened.pendingTexts = ScriptEditorTexts{QStringLiteral("Stored"), QStringLiteral("New text"), QString()};
    EditorHarness again(reopened);
    EXPECT_EQ(again.navigator->topName(), QStringLiteral("editor_edit"));
    EXPECT_EQ(again.page->contentField()->toPlainText(), QStringLiteral("New text"));
    EXPECT_EQ(again.page->saveStatusText(), QStringLiteral("Pending Save"));
}

TEST(ScriptEditorPageTest, BlankTitleShowsOnlyTheTitleErrorUntilTheNextKeystroke)
{
    EditorHarness h;
    // Spaces are a change and so enable the button, but the check on saving trims the title and
    // finds it empty.
    h.type(h.page->titleField(), QStringLiteral("   "));
    h.page->saveButton()->click();
    EXPECT_EQ(h.page->titleError(), QStringLiteral("Please enter a title"));
    // The content is empty as well, but the title is checked first and only one error is shown at
    // a time.
    EXPECT_TRUE(h.page->contentError().isEmpty());
    EXPECT_TRUE(h.isOpen());
    // A keystroke in any field takes the error away, not only one in the field that was wrong.
    h.type(h.page->descriptionField(), QStringLiteral("d"));
    EXPECT_TRUE(h.page->titleError().isEmpty());

    h.page->titleField()->setText(QStringLiteral("  Title  "));
    h.page->saveButton()->click();
    // With the title in order the check gets as far as the content.
    EXPECT_EQ(h.page->contentError(), QStringLiteral("Please enter content"));
    h.type(h.page->contentField(), QStringLiteral("  Body \n"));
    // Kept only as the key under which the page registered its commands. It is compared and not
    // dereferenced, so it may outlive the page.
    const void *owner = h.page.data(); // the page is gone once it has saved
    h.page->saveButton()->click();
    ASSERT_TRUE(waitUntilFinished(h.result));
    // The button closes the page and hands the script over in the result. The opener is the one
    // who stores it, which is why it has no id yet.
    const OraScript script = h.result.result().value<OraScript>();
    EXPECT_EQ(script.title, QStringLiteral("Title"));
    EXPECT_EQ(script.content, QStringLiteral("Body"));
    EXPECT_EQ(script.description, QStringLiteral("d"));
    // The length of the trimmed "Body", without the two leading spaces, the blank and the newline
    // after it.
    EXPECT_EQ(script.wordCount, 4);
    EXPECT_FALSE(script.isPersisted());
    // A page that has closed must not leave commands behind that would act on it.
    EXPECT_FALSE(h.container.notifier(menuCommandRegistryProvider)->isRegistered(owner));
}

TEST(ScriptEditorPageTest, LeavingAsksOnlyWithPendingChanges)
{
    {
        // The first harness lives in a block of its own, so its window is gone before the second
        // one asks for the focus.
        EditorHarness h;
        h.navigator->maybePop();
        ASSERT_TRUE(waitUntil([&] { return !h.isOpen(); }));
        // An invalid value tells the opener that there is nothing to store.
        EXPECT_FALSE(h.result.result().isValid());
    }
    EditorHarness h;
    h.type(h.page->contentField(), QStringLiteral("text"));
    QTest::mouseClick(h.page->findChild<QWidget *>(QStringLiteral("desktop-editor-back")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.dialog() != nullptr; }));
    h.answer("discard-changes-cancel");
    EXPECT_TRUE(h.isOpen());
    EXPECT_EQ(h.page->contentField()->toPlainText(), QStringLiteral("text"));

    // Save and Exit with no title closes only the dialog and shows the error.
    h.navigator->maybePop();
    // The dialog is already there when maybePop returns, so no wait is needed before answering it.
    h.answer("discard-changes-save");
    ASSERT_TRUE(waitUntil([&] { return !h.page->titleError().isEmpty(); }));
    EXPECT_TRUE(h.isOpen());
    EXPECT_EQ(h.page->titleError(), QStringLiteral("Please enter a title"));

    // The refused save left the changes pending, so leaving asks again.
    h.navigator->maybePop();
    h.answer("discard-changes-discard");
    ASSERT_TRUE(waitUntilFinished(h.result));
    EXPECT_FALSE(h.isOpen());
    // Discarding gives the same result as leaving an untouched page: no script at all.
    EXPECT_FALSE(h.result.result().isValid());
}

TEST(ScriptEditorPageTest, SaveInPlaceInsertsOnceThenUpdatesTheSameRecord)
{
    EditorHarness h;
    h.type(h.page->titleField(), QStringLiteral("Talk"));
    h.type(h.page->contentField(), QStringLiteral("Hello\n"));
    // Ctrl+S in the text: the menu record is not installed here, the page's own scope saves.
    QTest::keyClick(h.page->contentField(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(h.inserted.size(), 1);
    EXPECT_EQ(h.inserted[0].content, QStringLiteral("Hello"));
    // With the texts saved the page is back in the state that has nothing pending, although the
    // field still holds its final newline.
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Unsaved Draft"));
    // The saved content is the trimmed text: typing and deleting a character leaves it pending.
    h.type(h.page->contentField(), QStringLiteral("x"));
    QTest::keyClick(h.page->contentField(), Qt::Key_Backspace);
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Pending Save"));
    // After the first Backspace the field held "Hello" and a newline, which differs from the saved
    // "Hello". This one removes the newline, and the two are equal again.
    QTest::keyClick(h.page->contentField(), Qt::Key_Backspace);
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Unsaved Draft"));

    EXPECT_TRUE(h.page->saveInPlace()); // also with nothing changed
    // The page remembers the record that the insert returned, so from the second save on it
    // updates that id and the list of inserts stays at one.
    ASSERT_EQ(h.updated.size(), 1);
    EXPECT_EQ(h.updated[0].id, h.inserted[0].id);
    EXPECT_EQ(h.inserted.size(), 1);

    // Everything is stored, so leaving asks nothing. The result is empty as well, since the opener
    // has nothing left to store.
    h.navigator->maybePop();
    ASSERT_TRUE(waitUntil([&] { return !h.isOpen(); }));
    EXPECT_EQ(h.dialog(), nullptr);
    EXPECT_FALSE(h.result.result().isValid());
}

TEST(ScriptEditorPageTest, FailedSaveInPlaceSaysSoAndKeepsEverything)
{
    EditorHarness h;
    LogCapture log;
    h.type(h.page->titleField(), QStringLiteral("Talk"));
    h.type(h.page->contentField(), QStringLiteral("Hello"));
    // Set only now, after the page has opened and the texts are typed, so the failure hits exactly
    // the save below.
    h.failStore = true;
    // A failing store must not throw through the page; the caller learns of it from the return
    // value.
    EXPECT_FALSE(h.page->saveInPlace());
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors()[0].endsWith(QStringLiteral("In-place save failed: disk full")));
    // The user is told over the editor; a failed save never looks like a saved one.
    EXPECT_EQ(MessageArea::of(h.page)->currentText(),
              QStringLiteral("Save failed: disk full. Your edits stay in the editor"));
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Pending Save"));
    EXPECT_EQ(h.page->contentField()->toPlainText(), QStringLiteral("Hello"));
    // Without a stored record the page still counts as new, so the next attempt inserts instead of
    // updating a row that does not exist.
    EXPECT_FALSE(h.page->storedScript().has_value());
    h.failStore = false;
    EXPECT_TRUE(h.page->saveInPlace());
    // The failed attempt added nothing to the list, so the retry is the one insert.
    EXPECT_EQ(h.inserted.size(), 1);
}

TEST(ScriptEditorPageTest, ExistingScriptShowsSavedAndGuardedCommandsAskFirst)
{
    QTemporaryDir unused;
    OraScript stored = makeScript(QStringLiteral("Stored"), QStringLiteral("u-2"), utcAt(1), QStringLiteral("Text"));
    stored.id = 9;
    ScriptEditorConfig config;
    config.script = stored;

    int newScripts = 0;
    // Only its address matters, as the owner under which the home record is registered; the value
    // is not read.
    int home;
    EditorHarness h(config);
    // A home record registered before the page opened is what the page wraps.
    h.navigator->pop();
    MenuCommandHandlers homeRecord;
    homeRecord.onNewScript = [&newScripts] { ++newScripts; };
    h.container.notifier(menuCommandRegistryProvider)->registerMenuCommands(&home, homeRecord);
    // This page does not get the harness's recording store. The checks below therefore read the
    // saved script from the result and not from the lists.
    h.result = openScriptEditor(h.home, h.container, config);
    h.page = qobject_cast<ScriptEditorScreen *>(h.navigator->topPage());
    ASSERT_TRUE(h.waitUntilReady());
    // With a stored script behind it an unchanged page says "Saved", where a new one says "Unsaved
    // Draft".
    EXPECT_EQ(h.page->saveStatusText(), QStringLiteral("Saved"));
    EXPECT_EQ(h.page->saveButton()->text(), QStringLiteral("Saved"));
    EXPECT_FALSE(h.page->saveButton()->isEnabled());
    EXPECT_EQ(h.page->findChild<QLabel *>(QStringLiteral("desktop-editor-status"))->toolTip(), QStringLiteral("Saved"));

    // Pending changes: the command asks, and Cancel keeps the page.
    h.page->contentField()->setFocus();
    // Moves the cursor to the end, so the typed words follow "Text" and give the "Text more"
    // expected below.
    QTest::keyClick(h.page->contentField(), Qt::Key_End, Qt::ControlModifier);
    h.type(h.page->contentField(), QStringLiteral(" more"));
    // The command comes from the merged record, where the page has wrapped the home command with
    // its question.
    h.merged().run(MenuSlot::newScript);
    ASSERT_TRUE(waitUntil([&] { return h.dialog() != nullptr; }));
    h.answer("discard-changes-cancel");
    EXPECT_TRUE(h.isOpen());
    // Cancelling drops the command for good; it is not kept for later.
    EXPECT_EQ(newScripts, 0);

    // Save and Exit stores through the opener, then runs the command.
    h.merged().run(MenuSlot::newScript);
    ASSERT_TRUE(waitUntil([&] { return h.dialog() != nullptr; }));
    h.answer("discard-changes-save");
    // The command runs only after the page has been closed, so the counter is what to wait for.
    ASSERT_TRUE(waitUntil([&] { return newScripts == 1; }));
    EXPECT_FALSE(h.isOpen());
    const OraScript saved = h.result.result().value<OraScript>();
    // The script keeps its id, so the opener updates the stored record instead of adding a second
    // one.
    EXPECT_EQ(saved.id, 9);
    EXPECT_EQ(saved.content, QStringLiteral("Text more"));

    // No pending changes: the page closes at once, then the command runs.
    h.result = openScriptEditor(h.home, h.container, config);
    h.page = qobject_cast<ScriptEditorScreen *>(h.navigator->topPage());
    ASSERT_TRUE(h.waitUntilReady());
    h.merged().run(MenuSlot::newScript);
    ASSERT_TRUE(waitUntil([&] { return newScripts == 2; }));
    EXPECT_FALSE(h.isOpen());
}

TEST(ScriptEditorLayoutTest, SwitchesAtNineHundredAndClampsTheNarrowColumn)
{
    ScriptEditorConfig config;
    config.initialTitle = QStringLiteral("Keynote");
    config.initialContent = QStringLiteral("Good morning everyone.\nToday we talk about voices.");
    config.initialDescription = QStringLiteral("Opening remarks");
    // One pixel below the width at which the layout changes.
    EditorHarness h(config, QSize(899, 700));
    h.window.resize(899, 700);
    ASSERT_TRUE(waitUntil([&] { return h.page->width() == 899; }));
    EXPECT_FALSE(h.page->isWideLayout());
    h.saveShot(QStringLiteral("editor-narrow-899.png"));

    // The height taken by everything around the body. Adding it to the wanted height makes the
    // body exactly that tall.
    const int chrome = h.page->height() - h.page->body()->height();
    // Each pair is the height of the body and the height expected for the main column. At 300 the
    // column is held at its minimum of 280 and at 1000 at its maximum of 430, while 400 lies
    // between the limits and gives 336.
    for (const auto &[available, expected] : {std::pair{300, 280}, std::pair{1000, 430}, std::pair{400, 336}}) {
        h.window.resize(899, available + chrome);
        // The layout follows the resize only after events have been handled, so measuring without
        // the wait could read the previous size.
        ASSERT_TRUE(waitUntil([&] { return h.page->body()->height() == available; }))
            << available << " got " << h.page->body()->height();
        EXPECT_EQ(h.page->mainColumn()->height(), expected) << available;
    }

    // Exactly 900 already counts as wide, so the limit itself belongs to the wide layout.
    h.window.resize(900, 700);
    ASSERT_TRUE(waitUntil([&] { return h.page->isWideLayout(); }));
    EXPECT_EQ(h.page->inspector()->width(), ScriptEditorScreen::inspectorWidth);
    // The inspector stands to the right of the main column.
    EXPECT_GT(h.page->inspector()->x(), h.page->mainColumn()->x());
    h.saveShot(QStringLiteral("editor-wide-900.png"));
}

TEST(ScriptEditorLayoutTest, FocusedContentScrollsIntoViewAfterTheDelay)
{
    // Declared before the harness, so the timers are still there when the page is destroyed.
    FakeTimerScheduler timers;
    ScriptEditorConfig config;
    config.initialDescription = QStringLiteral("d");
    // Narrow, so the page uses the scroll area, and low, so the content field does not fit without
    // scrolling.
    EditorHarness h(config, QSize(600, 420));
    h.page->setTimerScheduler(&timers);
    ASSERT_FALSE(h.page->isWideLayout());
    h.page->contentField()->setFocus();
    // The focus starts the scroll's delay on the injected timers.
    ASSERT_TRUE(waitUntil([&] { return timers.activeTimerCount() > 0; }));
    // One millisecond short of the delay: the target of -1 means that no scroll has happened yet.
    // The next millisecond completes the 300.
    timers.advanceMs(299);
    EXPECT_EQ(h.page->lastContentScrollTarget(), -1);
    timers.advanceMs(1);
    QScrollBar *bar = h.page->narrowScrollArea()->verticalScrollBar();
    // A real move downwards, but not past the end of what the scroll bar can reach.
    EXPECT_GT(h.page->lastContentScrollTarget(), 0);
    EXPECT_LE(h.page->lastContentScrollTarget(), bar->maximum());
}
