// The desktop home: the library beside the detail card, collapsing, creating through the
// editor, deleting after the confirmation, and the settings section; driven by clicks and keys.
#include "account/AuthProviders.h"
#include "app/ui/DesktopHomeShell.h"
#include "app/ui/DesktopSettingsPage.h"
#include "app/ui/HomeActions.h"
#include "app/ui/HomePage.h"
#include "core/AppLocalizations.h"
#include "core/AsyncSupport.h"
#include "core/SharedPreferencesProvider.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/AppTheme.h"
#include "core/ui/ElementKeys.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/DatabaseMaintenance.h"
#include "library/DatabaseService.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/SqliteConnection.h"
#include "library/SyncRequester.h"
#include "library/documents/DocumentPicker.h"
#include "library/documents/ShareSheet.h"
#include "library/ui/DesktopScriptDetailCard.h"
#include "library/ui/DesktopScriptLibrary.h"
#include "library/ui/ScriptEditorPageOpener.h"
#include "library/ui/ScriptStatsRow.h"

#include "support/FutureWaiting.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct NoSync final : SyncRequester {
    QFuture<void> sync(bool) override
    {
        ++calls;
        return QtFuture::makeReadyFuture();
    }
    int calls = 0;
};

struct FakePicker final : DocumentPicker {
    QFuture<std::optional<QStringList>> pickFile(const QStringList &) override
    {
        ++calls;
        return readyFuture(path.isEmpty() ? std::optional<QStringList>()
                                          : std::optional<QStringList>(QStringList{path}));
    }
    QString path;
    int calls = 0;
};

struct FakeShare final : ShareSheet {
    QFuture<void> shareFile(const QString &path, const QRect &, const QString &) override
    {
        shared << path;
        return readyFuture();
    }
    QFuture<void> shareText(const QString &text, const QRect &, const QString &, const QString &fileName) override
    {
        shared << fileName + u'\n' + text;
        return readyFuture();
    }
    QStringList shared;
};

struct HomeHarness {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(dir.filePath(u"prefs.json"_s));
    DatabaseService service{[this] {
        DatabaseService::Options options;
        options.documentsDirectory = dir.filePath(u"Documents"_s);
        options.database.busyTimeoutMs = 0;
        return options;
    }()};
    std::shared_ptr<NoSync> sync = std::make_shared<NoSync>();
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::shared_ptr<FakeShare> share = std::make_shared<FakeShare>();
    ProviderContainer container{{
        documentPickerProvider.overrideWithValue(std::shared_ptr<DocumentPicker>(picker)),
        shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(share)),
        scriptEditorPageOpener(),
        sharedPreferencesProvider.overrideWithValue(prefs),
        databaseServiceProvider.overrideWithValue(&service),
        syncControllerProvider.overrideWithValue(std::shared_ptr<SyncRequester>(sync)),
        analyticsServiceProvider.overrideWithValue(std::make_shared<AnalyticsService>(nullptr)),
        // Signed out, with no backend behind it.
        currentUserProvider.overrideWithValue(std::optional<AuthUser>()),
    }};
    QWidget window;
    Navigator *navigator = nullptr;
    DesktopHomeScreen *home = nullptr;

    explicit HomeHarness(const QStringList &titles = {u"Oratelle演示文稿"_s, u"Oratelle Demo Script"_s})
    {
        // The scripts of each test are its own: no demo scripts are added behind its back.
        prefs->setBool(QLatin1String(defaultScriptsFlagKey), true);
        service.openDatabase(prefs);
        auto actions = container.read(scriptActionsProvider);
        for (const QString &title : titles)
            actions->createScriptRecord(u"First line\n\nSecond line of "_s + title, QString(), title);
        // The theme as the app applies it, so that the screenshots show the real styling.
        const AppTheme theme = buildLightTheme();
        qApp->setStyleSheet(theme.styleSheet);
        QApplication::setPalette(theme.palette);
        setAppLocalizations(&window, EnglishLocalizations::instance());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        home = new DesktopHomeScreen(container);
        navigator->push(home, u"/"_s);
        window.resize(1100, 760);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(waitUntil([&] { return library()->model()->rowCount() == titles.size(); }));
    }
    ~HomeHarness()
    {
        delete window.layout();
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    DesktopHomeShell *shell() const { return home->shell(); }
    DesktopScriptLibrary *library() const { return shell()->library(); }
    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return window.findChild<T *>(key);
    }
    QStringList rowKeys() const
    {
        QStringList keys;
        for (int i = 0; i < library()->model()->rowCount(); ++i)
            keys << library()->model()->index(i).data(elementKeyRole).toString();
        return keys;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const ScriptSummary &s : library()->model()->scripts())
            titles << s.title;
        return titles;
    }
    void saveShot(const QString &name)
    {
        // Layouts changed by the last action settle before the picture is taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveScreenshot(&window, name);
    }
    // Clicks the button of the next modal dialog once it shows.
    void answerNextDialog(const QString &buttonKey)
    {
        QTimer::singleShot(0, [buttonKey] {
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
                ADD_FAILURE() << "no dialog showed to answer with " << buttonKey.toStdString();
                return;
            }
            if (auto *dialog = QApplication::activeModalWidget())
                if (auto *button = dialog->findChild<QPushButton *>(buttonKey))
                    button->click();
        });
    }
};
} // namespace

TEST(DesktopHomeFilterTest, TrimmedCaseInsensitiveTitleOrContentMatches)
{
    QList<ScriptSummary> scripts(3);
    scripts[0].id = 1, scripts[0].title = u"DEMO talk"_s;
    scripts[1].id = 2, scripts[1].title = u"Keynote"_s;
    scripts[2].id = 3, scripts[2].title = u"Other"_s;
    auto ids = [](const QList<ScriptSummary> &list) {
        QList<qint64> result;
        for (const auto &s : list)
            result << s.id;
        return result;
    };
    EXPECT_EQ(ids(filterScriptsByQuery(scripts, u"  demo "_s, {3})), (QList<qint64>{1, 3}));
    EXPECT_EQ(ids(filterScriptsByQuery(scripts, u"   "_s, {})), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(filterScriptsByQuery(scripts, u"zzz"_s, {}).isEmpty());
}

// The highlighted row is the selected script's alone; the card shows the selected script, else the
// newest; the search filters the list only, once it answers.
TEST(DesktopHomeShellTest, SearchFiltersTheListOnlyAndTheCardStaysOnTheSelectedScript)
{
    // The search answers when the test says so.
    QStringList asked;
    QList<std::function<void(const QSet<qint64> &)>> answers;
    DesktopHomeShell shell({}, {}, nullptr, [&](const QString &query, auto done) {
        asked << query;
        answers << std::move(done);
    });
    QList<ScriptSummary> scripts(3);
    scripts[0].id = 3, scripts[0].title = u"Alpha"_s;
    scripts[1].id = 2, scripts[1].title = u"Beta"_s;
    scripts[2].id = 1, scripts[2].title = u"Gamma"_s;
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    const ScriptListModel *model = shell.library()->model();
    auto rows = [&] {
        QList<qint64> ids;
        for (const ScriptSummary &s : model->scripts())
            ids << s.id;
        return ids;
    };
    auto highlighted = [&] {
        QList<qint64> ids;
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i).data(ScriptListModel::selectedRole).toBool())
                ids << model->scripts().at(i).id;
        return ids;
    };
    auto card = [&] { return shell.scriptArea()->card()->script().value_or(OraScript{}).id; };
    // Nothing selected: the card shows the newest script, no row is highlighted.
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(card(), 3);
    shell.setSelectedId(1);
    EXPECT_EQ(highlighted(), QList<qint64>{1});
    EXPECT_EQ(card(), 1);

    // Asked, not yet answered: nothing moves.
    shell.setSearchQuery(u"bet"_s);
    shell.setSearchQuery(u"beta"_s);
    EXPECT_EQ(asked, (QStringList{u"bet"_s, u"beta"_s}));
    EXPECT_EQ(rows(), (QList<qint64>{3, 2, 1}));
    // An answer to an older query is dropped; the newest one filters the list. It hides the
    // selected script: no row is highlighted, and the card stays on it.
    answers.takeFirst()({3, 2});
    EXPECT_EQ(rows(), (QList<qint64>{3, 2, 1}));
    answers.takeFirst()({});
    EXPECT_EQ(rows(), QList<qint64>{2});
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(card(), 1);

    // A query nothing matches empties the list; the card stays.
    shell.setSearchQuery(u"zzz"_s);
    answers.takeFirst()({});
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(card(), 1);

    // Clearing the query shows every script at once, without asking.
    shell.setSearchQuery(u"  "_s);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(rows(), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(highlighted(), QList<qint64>{1});
    EXPECT_EQ(card(), 1);

    // The selected script deleted: the card moves to the newest left, nothing is highlighted.
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data({scripts[0], scripts[1]}));
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(card(), 3);
}

// Start selects the script the card shows: the card neither reads its text again nor lays it out
// again (a long script took tens of ms), and stays where it was scrolled. A changed entry, another
// script or a failed read is read again.
TEST(DesktopHomeShellTest, SelectingTheShownScriptKeepsTheCardAsItIs)
{
    QList<qint64> reads;
    bool readFails = false;
    QString edit;
    DesktopScriptArea::Actions actions;
    actions.load = [&](qint64 id) -> std::optional<OraScript> {
        reads << id;
        if (readFails)
            return std::nullopt;
        OraScript script;
        script.id = id;
        script.title = u"Script %1"_s.arg(id);
        script.content = QStringList(400, u"A line of the script %1."_s.arg(id)).join(u'\n') + edit;
        return script;
    };
    DesktopHomeShell shell({}, actions, nullptr, {});
    shell.resize(1200, 800);
    shell.show();
    QList<ScriptSummary> scripts(2);
    scripts[0].id = 2, scripts[0].title = u"Script 2"_s;
    scripts[1].id = 1, scripts[1].title = u"Script 1"_s;
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    DesktopScriptDetailCard *card = shell.scriptArea()->card();
    EXPECT_EQ(reads, QList<qint64>{2});
    QScrollBar *scroll = card->contentView()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum() / 2);
    const QTextDocument *document = card->contentView()->document();
    const int revision = document->revision();

    shell.setSelectedId(2);
    EXPECT_EQ(reads, QList<qint64>{2});
    EXPECT_EQ(document->revision(), revision);
    EXPECT_EQ(scroll->value(), scroll->maximum() / 2);

    // The entry changed (an edit): read and shown from the top again.
    edit = u" Edited."_s;
    scripts[0].updatedAt = QDateTime::currentDateTimeUtc();
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    EXPECT_EQ(reads, (QList<qint64>{2, 2}));
    EXPECT_EQ(scroll->value(), 0);

    // Another script; a read that fails is tried again the next time.
    readFails = true;
    shell.setSelectedId(1);
    EXPECT_EQ(reads, (QList<qint64>{2, 2, 1}));
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    EXPECT_EQ(reads, (QList<qint64>{2, 2, 1, 1}));
    readFails = false;
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(scripts));
    EXPECT_EQ(reads, (QList<qint64>{2, 2, 1, 1, 1}));
    EXPECT_EQ(card->script()->title, u"Script 1"_s);
}

TEST(DesktopHomeTest, LibraryAndCardShowNewestFirstAndTheSidebarCollapses)
{
    HomeHarness h;
    EXPECT_EQ(h.shell()->sidebar()->width(), 240);
    EXPECT_EQ(h.rowTitles(), (QStringList{u"Oratelle Demo Script"_s, u"Oratelle演示文稿"_s}));
    const qint64 newest = h.library()->model()->scripts().first().id;
    EXPECT_EQ(h.rowKeys().first(), u"desktop-script-row-"_s + QString::number(newest));
    EXPECT_EQ(h.library()->model()->index(0).data(ScriptListModel::subtitleRole).toString(),
              u"First line  Second line of Oratelle Demo Script"_s);
    // The card falls back to the newest script without selecting it.
    auto *card = h.shell()->scriptArea()->card();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->script()->id, newest);
    EXPECT_FALSE(h.container.read(selectedScriptIdProvider).has_value());
    const auto stats = card->findChild<ScriptStatsRow *>()->items();
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0].label, u"Characters"_s);
    EXPECT_EQ(stats[1].value, u"3"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\d+m \\d+s$"_s).match(stats[2].value).hasMatch())
        << stats[2].value.toStdString();
    h.saveShot(u"home-expanded-en.png"_s);

    // Selecting the second row shows it in the card.
    QListView *list = h.library()->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(h.library()->model()->index(1)).center());
    const qint64 second = h.library()->model()->scripts().at(1).id;
    EXPECT_TRUE(waitUntil([&] { return h.container.read(selectedScriptIdProvider) == second; }));
    EXPECT_EQ(card->script()->id, second);

    // A query typed before collapsing keeps filtering the compact entries (the database answers it
    // off the UI thread).
    QTest::keyClicks(h.library()->searchField(), u" SCRIPT"_s);
    EXPECT_TRUE(waitUntil([&] { return h.rowTitles() == QStringList{u"Oratelle Demo Script"_s}; }))
        << h.rowTitles().join(u'|').toStdString();
    QTest::mouseClick(h.find<QToolButton>(u"desktop-sidebar-toggle"_s), Qt::LeftButton);
    EXPECT_EQ(h.shell()->sidebar()->width(), 76);
    EXPECT_EQ(h.rowKeys(), QStringList{u"desktop-script-collapsed-"_s + QString::number(newest)});
    h.saveShot(u"home-collapsed-en.png"_s);
}

TEST(DesktopHomeTest, NewScriptThroughTheEditorGoesOnTopAndDeleteAsksFirst)
{
    HomeHarness h;
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-new"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.navigator->topName() == u"editor_new"_s; }));
    QTest::keyClicks(h.find<QLineEdit>(u"desktop-editor-title"_s), u"Launch talk"_s);
    QTest::keyClicks(h.find<QPlainTextEdit>(u"desktop-editor-content"_s), u"Hello everyone"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.rowTitles().isEmpty() && h.rowTitles().first() == u"Launch talk"_s; }));
    EXPECT_EQ(h.navigator->depth(), 1);
    EXPECT_EQ(h.rowTitles().size(), 3);

    // Cancel keeps the script; Delete removes it; the last one gone shows the empty state.
    h.answerNextDialog(u"desktop-script-cancel-delete"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-delete"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(h.rowTitles().size(), 3);
    for (int left = 3; left > 0; --left) {
        h.answerNextDialog(u"desktop-script-confirm-delete"_s);
        QTest::mouseClick(h.find<QPushButton>(u"desktop-script-delete"_s), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return h.rowTitles().size() == left - 1; }));
    }
    ASSERT_TRUE(waitUntil([&] { return h.find<QWidget>(u"desktop-script-empty"_s)->isVisible(); }));
    h.saveShot(u"home-empty-en.png"_s);
}

TEST(DesktopHomeTest, DeleteThatFailsSaysSoAndKeepsTheScript)
{
    HomeHarness h;
    // Another connection holds the write lock, and the harness's database waits for none.
    SqliteConnection holder(h.dir.filePath(u"Documents/oratelle_db.sqlite"_s), SqliteConnection::Mode::ReadWrite);
    holder.exec("BEGIN EXCLUSIVE");
    h.answerNextDialog(u"desktop-script-confirm-delete"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-delete"_s), Qt::LeftButton);
    auto *messenger = h.find<MessageArea>(u"desktop-scripts-messenger"_s);
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith(u"The script could not be deleted: "_s); }))
        << messenger->currentText().toStdString();
    holder.exec("COMMIT");
    drainEvents();
    EXPECT_EQ(h.rowTitles().size(), 2);
}

// Save and Exit stores before the editor closes: a store that fails (the database locked here, a
// full disk for a user) keeps the editor open with the texts and says so; the next Save stores.
TEST(DesktopHomeTest, SaveAndExitThatFailsKeepsTheEditorOpenAndSaysSo)
{
    HomeHarness h;
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-new"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.navigator->topName() == u"editor_new"_s; }));
    auto *editor = h.navigator->topPage();
    QTest::keyClicks(h.find<QLineEdit>(u"desktop-editor-title"_s), u"Launch talk"_s);
    QTest::keyClicks(h.find<QPlainTextEdit>(u"desktop-editor-content"_s), u"Hello everyone"_s);
    SqliteConnection holder(h.dir.filePath(u"Documents/oratelle_db.sqlite"_s), SqliteConnection::Mode::ReadWrite);
    holder.exec("BEGIN EXCLUSIVE");
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-save"_s), Qt::LeftButton);
    MessageArea *messages = MessageArea::of(editor);
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(waitUntil([&] { return messages->currentText().startsWith(u"Save failed: "_s); }))
        << messages->currentText().toStdString();
    EXPECT_TRUE(messages->currentText().endsWith(u". Your edits stay in the editor"_s));
    EXPECT_EQ(h.navigator->topPage(), editor);
    EXPECT_EQ(h.find<QPlainTextEdit>(u"desktop-editor-content"_s)->toPlainText(), u"Hello everyone"_s);
    h.saveShot(u"editor-save-failed-en.png"_s);

    holder.exec("COMMIT");
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.rowTitles().isEmpty() && h.rowTitles().first() == u"Launch talk"_s; }));
    EXPECT_EQ(h.navigator->depth(), 1);
    EXPECT_EQ(h.rowTitles().size(), 3);
    EXPECT_EQ(h.container.read(selectedScriptIdProvider), h.library()->model()->scripts().first().id);
}

// The dots buttons the rows paint reach assistive technology: one button for each row on screen,
// named after its row, which opens that row's menu when pressed.
TEST(DesktopHomeTest, RowMenuButtonsAreNamedForAssistiveTechnologyAndOpenTheirRowsMenu)
{
    HomeHarness h;
    QList<QAccessibleInterface *> buttons;
    std::function<void(QAccessibleInterface *)> collect = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child || child->state().invisible)
                continue;
            if (child->role() == QAccessible::Button && child->text(QAccessible::Name).startsWith(u"More controls"_s))
                buttons.append(child);
            collect(child);
        }
    };
    const auto names = [&] {
        buttons.clear();
        collect(QAccessible::queryAccessibleInterface(&h.window));
        QStringList found;
        for (QAccessibleInterface *button : buttons)
            found << button->text(QAccessible::Name);
        return found;
    };
    const QStringList titles = h.rowTitles();
    const QStringList expected{u"More controls: "_s + titles[0], u"More controls: "_s + titles[1]};
    ASSERT_TRUE(waitUntil([&] { return names() == expected; })) << names().join(u", "_s).toStdString();
    // Each lies over the dots its row paints.
    auto *list = h.find<QListView>(u"desktop-script-rows"_s);
    for (int row = 0; row < 2; ++row) {
        const QRect dots = ScriptRowDelegate::menuButtonRect(list->visualRect(list->model()->index(row, 0)));
        EXPECT_EQ(buttons[row]->rect(), QRect(list->viewport()->mapToGlobal(dots.topLeft()), dots.size())) << row;
    }

    buttons[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = h.window.findChild<QMenu *>(u"desktop-script-row-menu"_s);
        return menu && menu->isVisible();
    }));
    menu->findChild<QAction *>(u"desktop-script-row-edit"_s)->trigger();
    ASSERT_TRUE(waitUntil([&] { return h.navigator->depth() == 2; }));
    EXPECT_EQ(h.find<QLineEdit>(u"desktop-editor-title"_s)->text(), titles[1]);
}

TEST(DesktopHomeTest, DeleteMessageQuotesTheTitle)
{
    EXPECT_EQ(deleteScriptMessage(u"Talk"_s), u"Are you sure you want to delete \"Talk\"?"_s);
}

TEST(DesktopHomeTest, SettingsSectionOpensFromTheMenuSlotAndEscReturns)
{
    HomeHarness h;
    h.home->switchDesktopSection(DesktopSection::settings);
    ASSERT_TRUE(waitUntil([&] { return h.home->section() == DesktopSection::settings; }));
    auto *page = h.find<DesktopSettingsPage>(u"DesktopSettingsPage"_s);
    ASSERT_TRUE(page->isVisible());
    EXPECT_FALSE(h.shell()->sidebar()->isVisible());
    EXPECT_EQ(page->view()->selectedSection(), SettingsSection::account);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(h.shell()->section(), DesktopSection::scripts);
    EXPECT_TRUE(h.shell()->sidebar()->isVisible());
}

TEST(DesktopHomeTest, ImportOpensTheImportEditorAndExportSharesTheChosenFormat)
{
    HomeHarness h;
    const QString path = h.dir.filePath(u"Notes.txt"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Hello world\n");
    }
    h.picker->path = path;
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-import"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.navigator->topName() == u"editor_import"_s; }));
    EXPECT_EQ(h.find<QLineEdit>(u"desktop-editor-title"_s)->text(), u"Notes"_s);
    EXPECT_EQ(h.find<QPlainTextEdit>(u"desktop-editor-content"_s)->toPlainText(), u"Hello world"_s);

    // The editor's own Import File, over the unsaved imported text, asks first; after Discard the
    // next picked document replaces the content in one step that Ctrl+Z takes back.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Second text\n");
    }
    auto *content = h.find<QPlainTextEdit>(u"desktop-editor-content"_s);
    h.answerNextDialog(u"discard-changes-cancel"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-import"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    drainEvents();
    EXPECT_EQ(h.picker->calls, 1);
    EXPECT_EQ(content->toPlainText(), u"Hello world"_s);
    h.answerNextDialog(u"discard-changes-discard"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-import"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return content->toPlainText() == u"Second text"_s; }));
    content->undo();
    EXPECT_EQ(content->toPlainText(), u"Hello world"_s);
    content->redo();
    EXPECT_EQ(content->toPlainText(), u"Second text"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-editor-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.rowTitles().isEmpty() && h.rowTitles().first() == u"Notes"_s; }));
    EXPECT_EQ(h.navigator->depth(), 1);

    // Export of the card's script as Markdown goes to the share sheet, then says so.
    h.answerNextDialog(u"desktop-script-export-md"_s);
    QTest::mouseClick(h.find<QPushButton>(u"desktop-script-export"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.share->shared.isEmpty(); }));
    EXPECT_TRUE(h.share->shared.first().startsWith(u"Notes.md\n# Notes"_s)) << h.share->shared.first().toStdString();
    auto *messenger = h.find<MessageArea>(u"desktop-scripts-messenger"_s);
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText() == u"Export Successful"_s; }));
}
