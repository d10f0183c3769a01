/*
 * Starts a scripted UI run after the home widget gets its first paint event. The gate's ready
 * phase puts a watcher on the home; the watcher queues the runner at that paint, and the runner's
 * result becomes the application's exit code.
 */
#include "app/UiScriptHook.h"

#include "app/ui/StartupGate.h"
#include "core/ui/UiScript.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {
class HomePaintWatcher : public QObject {
public:
    // The home is the parent, so the watcher goes with it and needs no other owner.
    HomePaintWatcher(QWidget *home, QWidget *mainWindow) : QObject(home), m_window(mainWindow)
    {
        home->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_started) {
            m_started = true;
            watched->removeEventFilter(this);
            QPointer<QWidget> window = m_window;
            // The filter sees the paint before the widget does, so the start waits for the next
            // turn of the event loop. The window may be gone by then, hence the QPointer.
            QTimer::singleShot(0, qApp, [window] {
                if (!window)
                    return;
                auto *runner = UiScriptRunner::fromFile(qEnvironmentVariable("ORATELLE_UI_SCRIPT"), window,
                                                        [](int code) { QCoreApplication::exit(code); });
                runner->start();
            });
        }
        // The event is passed on, so the home still paints.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_started = false;
};
} // namespace

bool uiScriptRequested()
{
    return !qEnvironmentVariableIsEmpty("ORATELLE_UI_SCRIPT");
}

void watchUiScript(StartupGate *gate, QWidget *mainWindow)
{
    QObject::connect(gate, &StartupGate::phaseChanged, gate, [gate, mainWindow](StartupGate::Phase phase) {
        if (phase == StartupGate::Phase::ready && gate->home())
            new HomePaintWatcher(gate->home(), mainWindow);
    });
}
