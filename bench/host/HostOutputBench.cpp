// Opening and closing the output (a new output engine in its panel up to its first accepted
// snapshot, offscreen), and listing the import queue. Opening and closing save the output's
// preferences, each write synced to disk: run with TMPDIR on a RAM disk to leave the disk out.
#include "HostBenchApplication.h"
#include "core/UiEngine.h"
#include "host/MainWindow.h"
#include "host/PrompterPanel.h"
#include "host/ServiceImportQueue.h"
#include "output/PrompterOutputStore.h"
#include "output/ui/PrompterOutputApp.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One line of text, empty paragraph lists and indices at 0 keep the size of the script out of the
// opening time.
QVariantMap snapshot()
{
    return QVariantMap{
        {QStringLiteral("protocolVersion"), 3},
        {QStringLiteral("sequence"), 1},
        {QStringLiteral("sessionId"), QStringLiteral("bench")},
        {QStringLiteral("title"), QStringLiteral("Keynote")},
        {QStringLiteral("text"), QStringLiteral("Good evening, and welcome. Tonight we look at the year ahead.")},
        {QStringLiteral("isListening"), false},
        {QStringLiteral("highlightsActivated"), false},
        {QStringLiteral("fontSize"), 40.0},
        {QStringLiteral("lineHeight"), 1.4},
        {QStringLiteral("mirrorMode"), false},
        {QStringLiteral("speechLanguage"), QStringLiteral("en-US")},
        {QStringLiteral("themeName"), QStringLiteral("standardDark")},
        {QStringLiteral("backgroundColorArgb"), qint64(0xFF000000)},
        {QStringLiteral("lockedCharIndex"), 0},
        {QStringLiteral("partialEndIndex"), 0},
        {QStringLiteral("predictedCharIndex"), 0},
        {QStringLiteral("scrollAnchorIndex"), 0},
        {QStringLiteral("paragraphBreaks"), QVariantList{}},
        {QStringLiteral("paragraphSpacing"), QVariantList{}},
    };
}

// The main window with a stand-in main engine that has sent one snapshot.
struct OutputHarness {
    // Sets up everything that must precede open(): the main engine's handler, the window and one
    // accepted message. No snapshot is sent later, so open() relies on this one reaching the
    // output once it is shown.
    OutputHarness()
    {
        application();
        // Each call from the host gets a success without a value, so none is left waiting for an
        // answer.
        MethodChannel(prompterOutputMainChannelName, &main)
            .setMethodCallHandler(
                [](const MethodCall &, MethodResultCallback respond) { respond(MethodResult::success()); });
        MainWindow::Options options;
        options.hostMessenger = &host;
        options.hub = &hub;
        options.hostDefaults =
            std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("host-defaults.json")));
        // A plain label takes the main engine's place, which leaves that engine's start-up out of
        // the harness. The window owns the label once it is set as its central widget.
        options.runMainEngine = [](QMainWindow &window) {
            window.setCentralWidget(new QLabel(QStringLiteral("main")));
        };
        // A default QAudioDevice is a null device, so no real microphone is chosen.
        options.microphone.device = [] { return QAudioDevice(); };
        window = std::make_unique<MainWindow>(std::move(options));
        window->show();
        bool answered = false;
        // The callback writes to a local by reference, which holds because the constructor does
        // not go on until it has run. Any result counts as an answer; its content is not examined.
        MethodChannel(prompterOutputMainChannelName, &main)
            .invokeMethod(QStringLiteral("snapshot"), snapshot(), [&](const MethodResult &) { answered = true; });
        while (!answered)
            QCoreApplication::processEvents();
    }

    // Follows the chain from the window manager's resource through the panel, its content and the
    // engine to the output app. A missing link gives null, so open() can poll this while the
    // output is still being built.
    PrompterOutputStore *store() const
    {
        const std::shared_ptr<PrompterOutputResource> resource = window->prompterWindowManager()->resource();
        auto *panel = resource ? dynamic_cast<PrompterPanel *>(resource->window.get()) : nullptr;
        UiEngine *engine = panel && panel->content() ? uiEngineOf(panel->content()->findChild<QWidget *>()) : nullptr;
        auto *app = engine ? dynamic_cast<PrompterOutputApp *>(engine->root()) : nullptr;
        return app ? app->store() : nullptr;
    }

    // Shows the output and runs events until its engine accepted the snapshot.
    void open()
    {
        // A result that tests true means that the transition failed.
        if (window->prompterWindowManager()->transitionToFloating())
            throw std::runtime_error("the output did not open");
        QElapsedTimer limit;
        limit.start();
        while (!(store() && store()->frameState())) {
            // Each turn handles events for about 5 ms at most, so the snapshot and the 10 second
            // limit are checked again even while events keep coming.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (limit.elapsed() > 10000)
                throw std::runtime_error("no snapshot reached the output");
        }
    }

    void close() { window->prompterWindowManager()->closeOutput(); }

    // Members are destroyed in reverse order: the window goes first, then the messengers and the
    // hub it was given pointers to, and the folder with its preferences last.
    QTemporaryDir folder;
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger main{QStringLiteral("main"), hub};
    std::unique_ptr<MainWindow> window;
};

// Only open() is timed, up to the accepted snapshot. Closing, and the events it leaves behind, run
// with the clock paused so that the next opening starts from a closed output.
void OutputOpen(benchmark::State &state)
{
    OutputHarness harness;
    for (auto _ : state) {
        harness.open();
        state.PauseTiming();
        harness.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OutputOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The mirror of OutputOpen: the clock runs only for the closeOutput() call. Work that closing
// defers to the event loop is handled after the pause and is not counted.
void OutputClose(benchmark::State &state)
{
    OutputHarness harness;
    for (auto _ : state) {
        state.PauseTiming();
        harness.open();
        state.ResumeTiming();
        harness.close();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OutputClose)->Unit(benchmark::kMillisecond)->Iterations(20);

void ServiceQueueList(benchmark::State &state)
{
    application();
    QTemporaryDir folder;
    // The queue asks the callback for its directory. The folder is captured by reference and
    // declared first, so it outlives the queue.
    ServiceImportQueue queue([&folder] { return folder.path(); });
    // The queue is filled before timing starts, with a number in each text that makes the entries
    // differ.
    for (int index = 0; index < state.range(0); ++index)
        queue.enqueue(QStringLiteral("Selection %1\nwith a second line of text.").arg(index));
    for (auto _ : state) {
        QList<ServiceImportManifest> manifests = queue.readManifests();
        benchmark::DoNotOptimize(manifests);
    }
}
BENCHMARK(ServiceQueueList)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
