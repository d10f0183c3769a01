/*
 * Ties callbacks to the first paint that follows a StartupGate phase change. The phase picks the
 * widget, a HomePaintWatcher filters that widget's events until a paint arrives, and a zero timer
 * then runs the callback. watchUiScript uses this path to start the script runner, whose result
 * code ends the event loop.
 */
#include "app/ui/UiScriptHook.h"

#include "app/ui/StartupGate.h"
#include "app/ui/UiScript.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
class HomePaintWatcher : public QObject
{
public:
    HomePaintWatcher(QWidget *home, std::function<void()> callback) : QObject(home), m_callback(std::move(callback))
    {
        home->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter sees the event before the widget has painted, so the callback waits for the
        // event loop. Exchanging it for null makes a later paint find nothing to schedule.
        if (event->type() == QEvent::Paint && m_callback) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, std::exchange(m_callback, nullptr));
        }
        return false;
    }

private:
    std::function<void()> m_callback;
};
} // namespace

void whenHomeFirstPainted(StartupGate *gate, std::function<void()> callback)
{
    QObject::connect(gate, &StartupGate::phaseChanged, gate, [gate, callback](StartupGate::Phase phase) {
        if (phase == StartupGate::Phase::ready && gate->home())
            new HomePaintWatcher(gate->home(), callback);
    });
}

bool uiScriptRequested()
{
    return !qEnvironmentVariableIsEmpty("ORATELLE_UI_SCRIPT");
}

void whenStartupOutcomeFirstPainted(StartupGate *gate, std::function<void()> callback)
{
    // Shared by the copies of the slot: the first phase with a widget takes the callback out, and
    // later phases find it empty and install no watcher.
    auto pending = std::make_shared<std::function<void()>>(std::move(callback));
    QObject::connect(gate, &StartupGate::phaseChanged, gate, [gate, pending](StartupGate::Phase phase) {
        QWidget *shown = phase == StartupGate::Phase::ready    ? gate->home()
                         : phase == StartupGate::Phase::failed ? gate->failureView()
                                                               : nullptr;
        if (shown && *pending)
            new HomePaintWatcher(shown, std::exchange(*pending, nullptr));
    });
}

void watchUiScript(StartupGate *gate, QWidget *mainWindow)
{
    // The window may be destroyed before the paint; the script is then not started.
    const QPointer<QWidget> window = mainWindow;
    whenStartupOutcomeFirstPainted(gate, [window] {
        if (!window)
            return;
        auto *runner = UiScriptRunner::fromFile(qEnvironmentVariable("ORATELLE_UI_SCRIPT"), window,
                                                [](int code) { QCoreApplication::exit(code); });
        runner->start();
    });
}
