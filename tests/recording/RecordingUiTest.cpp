// The recording screens: the recent-recordings list (paging, rows, busy retry, opening and
// exporting a file) and the camera control bar's scale and buttons; screenshots of both.
#include "RecentRecordingsFixture.h"

#include "core/AppLocalizations.h"
#include "core/ui/MessageArea.h"
#include "library/documents/ShareSheet.h"
#include "recording/RecordingBarScale.h"
#include "recording/ui/CameraBarButton.h"
#include "recording/ui/CameraControlBar.h"
#include "recording/ui/RecentRecordingsSection.h"
#include "support/Screenshots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Stands in for the platform share sheet. It records what it was asked to share and answers at
// once, either ready or failed, so a test decides the outcome by setting failure before it calls
// exportRecording.
class FakeShareSheet final : public ShareSheet
{
public:
    QStringList files;
    QList<QRect> origins;
    // While this holds a value, shareFile fails with that text as the exception message; the
    // section is expected to append the text to its own message. It stays in force until a test
    // clears it.
    std::optional<QString> failure;
    QFuture<void> shareFile(const QString &path, const QRect &origin, const QString &) override
    {
        // The path and origin are noted before the failure is raised, so a failed share still
        // shows up in both lists, at the same index.
        files.append(path);
        origins.append(origin);
        if (failure)
            return failedFuture<void>(std::make_exception_ptr(std::runtime_error(failure->toStdString())));
        return readyFuture();
    }
    QFuture<void> shareText(const QString &, const QRect &, const QString &, const QString &) override
    {
        return readyFuture();
    }
};

// Adds a scripted file opener and share sheet to the recordings fixture, plus helpers to fill the
// list and show it. The usual order is storeRecordings, then showSection, then actions with
// drainEvents after those that finish through the event loop.
class RecordingUiTest : public RecentRecordingsFixture
{
protected:
    RecordingUiTest()
    {
        installAppTranslator(EnglishLocalizations::instance());
        // The overrides have to be in place before showSection starts the container. Default
        // member initialisers run before this body, so shareSheet already exists when its pointer
        // is copied here, and the test and the section talk to the same fake.
        extraOverrides = {
            recordingFileOpenerProvider.overrideWithValue(RecordingFileOpener([this](const QString &path) {
                // The path is logged before the throw, so a crashing opener still counts as
                // called. Both openThrows and openResult are read through this at call time, which
                // lets a test change them after the section is shown.
                opened.append(path);
                if (openThrows)
                    throw std::runtime_error("opener crashed");
                return openResult;
            })),
            shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(shareSheet)),
        };
    }

    // count records, newest first, each with its own file; the first one only in the app.
    void storeRecordings(int count)
    {
        QList<RecentRecording> list;
        // A fixed local date and time rather than the current one, so that row texts such as
        // "2026-03-14 09:30" and the screenshots come out the same on every run.
        const qint64 base = QDateTime(QDate(2026, 3, 14), QTime(9, 30)).toMSecsSinceEpoch();
        for (int i = 0; i < count; ++i) {
            RecentRecording recording =
                record(videoFile(QStringLiteral("oratelle_%1.mov").arg(i, 2, 10, QLatin1Char('0')), 1));
            // Steps back one hour per record, so index order is also newest-first order. The
            // widening to qint64 comes before the multiplication: in a 32-bit int the product
            // would overflow from i = 597 (2,149,200,000).
            recording.createdAtMillis = base - qint64(i) * 3600 * 1000;
            // Gives the rows differing lengths: 65 s for the first, 102 s for the second, 139 s
            // for the third.
            recording.durationSeconds = 65 + i * 37;
            recording.quality = i % 3 == 0 ? QStringLiteral("1080p") : QStringLiteral("720p");
            // Odd indexes are marked as saved to the gallery and even ones are not, so with two
            // records row 0 is the app-only case and row 1 the saved one.
            recording.savedToGallery = i % 2 == 1;
            list.append(recording);
        }
        RecentRecordingsRepository(service.database()).putRecentRecordings(list);
    }

    // Starts the container, then builds and shows the section on it. The first drain lets the
    // container's start-up work finish before the section reads from it, the second lets the
    // section lay out its rows. The caller owns the section; as a local of the test body it is
    // destroyed before the fixture that holds the container.
    std::unique_ptr<RecentRecordingsSection> showSection(BinaryMessenger *messenger = nullptr)
    {
        startContainer(messenger);
        drainEvents();
        auto section = std::make_unique<RecentRecordingsSection>(*container);
        section->resize(420, 640);
        section->show();
        drainEvents();
        return section;
    }

    // Jumps to the current maximum once. Loading more rows raises that maximum, so one call brings
    // in one further page: 20 rows become 40, and a second call is needed to reach 45.
    static void scrollToEnd(RecentRecordingsSection &section)
    {
        QScrollBar *bar = section.scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        drainEvents();
    }

    // Joins the accessible name and description of a row, which lets the tests check its text
    // without depending on the labels inside it.
    static QString rowText(QWidget *row)
    {
        return row->accessibleName() + QLatin1Char('\n') + row->accessibleDescription();
    }

    QStringList opened;
    // The default stands for a successful open, after which the section shows no message.
    FileOpenResult openResult{QStringLiteral("done"), QStringLiteral("done")};
    bool openThrows = false;
    std::shared_ptr<FakeShareSheet> shareSheet = std::make_shared<FakeShareSheet>();
};

} // namespace

TEST_F(RecordingUiTest, BarScaleFitsTheRow)
{
    struct Row {
        const char *name;
        RecordingBarShape bar;
        double width;
        double scale;
    };
    // The expected scales follow from taking 22 off the width and dividing by the bar's natural
    // content width, capped at 1. While recording, 232 - 22 = 210 against 254; with the record
    // button alone, 222 - 22 = 200 against 200, which just fits. An infinite or NaN width must
    // give 1.0, not spread into the layout.
    const Row rows[] = {
        {"prompter only, fits", {false, false}, 170, 1.0},
        {"prompter only, narrow", {false, false}, 140, 0.8},
        {"recording", {true, true}, 232, 210.0 / 254.0},
        {"record button, fits", {true, false}, 222, 1.0},
        {"unbounded", {true, true}, std::numeric_limits<double>::infinity(), 1.0},
        {"not a number", {true, true}, std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(recordingBarScale(row.bar, row.width), row.scale);
    }
}

TEST_F(RecordingUiTest, RowTitleJoinsQualityAndDuration)
{
    struct Row {
        const char *quality;
        qint64 seconds;
        const char *title;
    };
    // Quality and duration are each left out when they say nothing: an empty or "unknown" quality,
    // or zero seconds. With both gone the title falls back to the creation time. 3725 s is 62 * 60
    // + 5, hence 62:05, as minutes are not carried into hours. 40000 s would be 666:40, so the cap
    // gives 599:40.
    const Row rows[] = {
        {"720p", 3725, "720p · 62:05"}, {"", 40000, "599:40"}, // minutes held to 599, seconds the remainder
        {"1080p", 0, "1080p"},          {"unknown", 9, "00:09"}, {"unknown", 0, "2026-03-14 09:30"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        RecentRecording recording;
        recording.quality = QString::fromUtf8(row.quality);
        recording.durationSeconds = row.seconds;
        recording.createdAtMillis = QDateTime(QDate(2026, 3, 14), QTime(9, 30)).toMSecsSinceEpoch();
        EXPECT_EQ(recordingRowTitle(recording), QString::fromUtf8(row.title));
    }
}

TEST_F(RecordingUiTest, ListPagesByTwentyAsItScrolls)
{
    storeRecordings(45);
    auto section = showSection();
    EXPECT_EQ(section->rows().size(), 20);
    EXPECT_TRUE(section->hasProgressRow());
    scrollToEnd(*section);
    EXPECT_EQ(section->rows().size(), 40);
    EXPECT_TRUE(section->hasProgressRow());
    scrollToEnd(*section);
    EXPECT_EQ(section->rows().size(), 45);
    EXPECT_FALSE(section->hasProgressRow());

    // A new recording keeps the count and comes first.
    RecentRecording fresh = record(videoFile(QStringLiteral("oratelle_new.mov"), 0));
    // A day later than the newest stored record, so it sorts to the front.
    fresh.createdAtMillis = QDateTime(QDate(2026, 3, 15), QTime(8, 0)).toMSecsSinceEpoch();
    container->notifier(recentRecordingsProvider)->addRecentRecording(fresh);
    drainEvents();
    EXPECT_EQ(section->rows().size(), 45);
    // There are now 46 records for 45 visible rows. The oldest one has dropped out of view, which
    // is why the progress row returns.
    EXPECT_TRUE(section->hasProgressRow());
    EXPECT_TRUE(rowText(section->rows().first()).contains(QStringLiteral("2026-03-15 08:00")));
}

TEST_F(RecordingUiTest, RowsShowSaveStateAndOfferMenuOnlyForAppCopies)
{
    storeRecordings(2);
    RecentRecording deleted = record(videos() + QStringLiteral("/oratelle_gone.mov"));
    // The oldest possible time here, which places the deleted record last, at rows[2].
    deleted.createdAtMillis = 0;
    deleted.localCopyDeleted = true;
    RecentRecordingsRepository(service.database()).putRecentRecording(deleted);
    auto section = showSection();
    const QList<QWidget *> rows = section->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rowText(rows[0]).contains(QStringLiteral("In app only, not saved to gallery")));
    EXPECT_TRUE(rowText(rows[0]).contains(videos() + QStringLiteral("/oratelle_00.mov")));
    EXPECT_TRUE(rows[0]->findChild<QToolButton *>(QStringLiteral("recent-recording-menu")));
    EXPECT_TRUE(rowText(rows[1]).contains(QStringLiteral("Saved to gallery\nSystem Gallery")));
    EXPECT_FALSE(rows[1]->findChild<QToolButton *>(QStringLiteral("recent-recording-menu")));
    // This record is not marked as saved to the gallery, so the missing menu comes from the
    // deleted local copy, not from the save state.
    EXPECT_FALSE(rows[2]->findChild<QToolButton *>(QStringLiteral("recent-recording-menu")));
}

TEST_F(RecordingUiTest, EmptyListSaysSo)
{
    auto section = showSection();
    auto *empty = section->findChild<QLabel *>(QStringLiteral("recent-recordings-empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No recent recordings"));
    // The title label exists even with no records, so its visibility is checked, not its absence.
    EXPECT_FALSE(section->findChild<QLabel *>(QStringLiteral("recent-recordings-title"))->isVisible());
}

TEST_F(RecordingUiTest, RetryIsBusyThenReportsTheMissingPlugin)
{
    MediaStoreHost host;
    // Keeps the reply callback instead of answering, which leaves the gallery save in flight for
    // as long as the test needs to look at the busy state.
    host.reply = [&host](const MethodCall &, MethodResultCallback respond) { host.held.append(respond); };
    storeRecordings(45);
    auto section = showSection(&host.engine);
    QWidget *first = section->rows().first();
    auto *menuButton = first->findChild<QToolButton *>(QStringLiteral("recent-recording-menu"));
    ASSERT_TRUE(menuButton);
    QAction *retry = menuButton->menu()->findChild<QAction *>(QStringLiteral("recent-recording-retry"));
    ASSERT_TRUE(retry);
    retry->trigger();
    drainEvents();
    ASSERT_EQ(host.held.size(), 1);
    EXPECT_TRUE(section->isBusy());
    EXPECT_TRUE(section->findChild<QProgressBar *>(QStringLiteral("recent-recordings-busy"))->isVisible());
    // The row is fetched again because going busy may rebuild the list, and the earlier pointer
    // could then refer to a deleted widget.
    first = section->rows().first();
    EXPECT_FALSE(first->findChild<QToolButton *>(QStringLiteral("recent-recording-menu"))->isEnabled());
    // A click on a row normally opens the file; while a retry runs it must do nothing, so the
    // opener's log stays empty.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(60, 20));
    drainEvents();
    EXPECT_TRUE(opened.isEmpty());
    saveScreenshot(section.get(), QStringLiteral("recent-recordings.png"));

    // Answers the held call as a host without the method would. The save then ends as
    // missing_plugin, which must both reach the message area and be stored with the record.
    host.held.takeFirst()(MethodResult::notImplemented());
    drainEvents();
    EXPECT_FALSE(section->isBusy());
    EXPECT_FALSE(section->findChild<QProgressBar *>(QStringLiteral("recent-recordings-busy"))->isVisible());
    EXPECT_EQ(section->messageArea()->currentText(), QStringLiteral("Could not save to gallery: missing_plugin"));
    EXPECT_EQ(stored().first().galleryError, QStringLiteral("missing_plugin"));
}

TEST_F(RecordingUiTest, OpeningAndExportingReportFailures)
{
    storeRecordings(1);
    // Built but neither stored nor given a file, so it stands for a recording that vanished after
    // the list was read.
    RecentRecording gone = record(videos() + QStringLiteral("/oratelle_gone.mov"));
    auto section = showSection();
    const RecentRecording present = container->read(recentRecordingsProvider).first();

    QTest::mouseClick(section->rows().first(), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(opened, QStringList{present.path});
    EXPECT_EQ(section->messageArea()->currentText(), QString());

    struct Row {
        const char *name;
        RecentRecording recording;
        FileOpenResult result;
        bool throws;
        QString message;
    };
    const QString failure = QStringLiteral("Unable to open this recording file.");
    // The first row keeps the successful result, so its message can come only from the missing
    // file. A reported error has its text appended, while a thrown exception yields the plain
    // message without "opener crashed".
    const Row rows[] = {
        {"no file", gone, openResult, false, failure},
        {"opener error",
         present,
         {QStringLiteral("error"), QStringLiteral("no handler")},
         false,
         failure + QStringLiteral(": no handler")},
        {"opener throws", present, openResult, true, failure},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows one and three expect the same text, so the old message is cleared first; otherwise
        // a leftover could pass for a new one.
        section->messageArea()->hideMessage();
        openResult = row.result;
        openThrows = row.throws;
        section->openRecording(row.recording);
        EXPECT_EQ(section->messageArea()->currentText(), row.message);
    }

    section->exportRecording(present);
    drainEvents();
    EXPECT_EQ(shareSheet->files, QStringList{present.path});
    // The share origin is the whole section's rectangle, not that of a row.
    EXPECT_EQ(shareSheet->origins.first().size(), section->size());
    section->messageArea()->hideMessage();
    section->exportRecording(gone);
    EXPECT_EQ(section->messageArea()->currentText(), failure);
    shareSheet->failure = QStringLiteral("disk full");
    section->exportRecording(present);
    drainEvents();
    EXPECT_EQ(section->messageArea()->currentText(), failure + QStringLiteral(": disk full"));
}

TEST_F(RecordingUiTest, ControlBarScalesAndOffersItsActions)
{
    installAppTranslator(EnglishLocalizations::instance());
    QStringList calls;
    // Makes a callback that logs its name. It holds calls by reference, so calls is declared
    // before sheet and outlives the bars that keep these callbacks.
    auto action = [&calls](const char *name) { return [&calls, name] { calls.append(QString::fromLatin1(name)); }; };

    QWidget sheet;
    sheet.setStyleSheet(QStringLiteral("background: #101114;"));
    auto *column = new QVBoxLayout(&sheet);
    column->setSpacing(14);
    struct Row {
        int width;
        bool offersRecording;
        bool recording;
        double scale;
    };
    const Row rows[] = {
        {170, false, false, 1.0},          {140, false, false, 0.8}, {232, true, true, 210.0 / 254.0},
        {190, true, false, 168.0 / 200.0}, {276, true, true, 1.0},
    };
    QList<CameraControlBar *> bars;
    for (const Row &row : rows) {
        // Created without a parent; adding its line to the sheet's layout hands it to sheet, which
        // deletes it. The pointers in bars are therefore valid only while sheet lives.
        auto *bar = new CameraControlBar;
        CameraControlBarConfig config;
        config.listening = row.recording;
        config.recording = row.recording;
        config.elapsedText = QStringLiteral("03:27");
        config.onStartPause = action("startPause");
        config.onRewind = action("rewind");
        config.onStop = action("stop");
        config.onStopTouchDown = action("stopDown");
        if (row.offersRecording)
            config.onStartRecording = action("record");
        bar->setConfig(config);
        bar->setFixedWidth(row.width);
        auto *line = new QHBoxLayout;
        line->addWidget(bar);
        line->addStretch(1);
        column->addLayout(line);
        bars.append(bar);
    }
    sheet.resize(320, 400);
    sheet.show();
    drainEvents();
    for (int i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(rows[i].width);
        CameraControlBar *bar = bars[i];
        EXPECT_NEAR(bar->scale(), rows[i].scale, 1e-9);
        // Button sizes are scaled and rounded one by one: at 210 / 254, 46 becomes 38 and 50
        // becomes 41.
        EXPECT_EQ(bar->startPauseButton()->width(), qRound(46 * rows[i].scale));
        EXPECT_EQ(bar->rewindButton()->width(), qRound(50 * rows[i].scale));
        EXPECT_EQ(bar->recordButton()->isVisible(), rows[i].offersRecording);
        EXPECT_EQ(bar->switchCameraButton()->isVisible(), rows[i].offersRecording && rows[i].recording);
        // Stop is armed only while listening or recording.
        EXPECT_EQ(bar->stopButton()->isEnabled(), rows[i].recording);
        EXPECT_EQ(bar->stopButton()->toolTip(),
                  rows[i].recording ? QStringLiteral("Stop Recording") : QStringLiteral("Stop"));
        // Nothing overlaps and everything lies inside the bar.
        EXPECT_LE(bar->stopButton()->geometry().right(), bar->width() - 1);
        if (rows[i].offersRecording) {
            EXPECT_LT(bar->recordButton()->geometry().right(), bar->startPauseButton()->geometry().left());
        }
    }
    saveScreenshot(&sheet, QStringLiteral("camera-control-bar.png"));

    CameraControlBar *recording = bars[2];
    EXPECT_FALSE(recording->recordButton()->isEnabled());
    EXPECT_EQ(recording->recordButton()->toolTip(), QStringLiteral("Recording..."));
    EXPECT_FALSE(recording->switchCameraButton()->isEnabled());
    // A click is a press and a release, so the stop button reports twice: stopDown first, then
    // stop.
    QTest::mouseClick(recording->stopButton(), Qt::LeftButton);
    QTest::mouseClick(bars[3]->recordButton(), Qt::LeftButton);
    QTest::mouseClick(bars[0]->stopButton(), Qt::LeftButton); // idle: disabled
    QTest::mouseClick(bars[0]->startPauseButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stopDown"), QStringLiteral("stop"), QStringLiteral("record"),
                                  QStringLiteral("startPause")}));
    EXPECT_EQ(bars[0]->startPauseButton()->toolTip(), QStringLiteral("Start"));
    EXPECT_EQ(bars[3]->recordButton()->toolTip(), QStringLiteral("Start Recording"));

    CameraControlBarConfig noRewind = bars[0]->config();
    // An empty callback is how a config says that rewinding is not on offer; the button stays in
    // place but is disabled.
    noRewind.onRewind = {};
    bars[0]->setConfig(noRewind);
    EXPECT_FALSE(bars[0]->rewindButton()->isEnabled());
}
