/*
 * Prints timing marks by watching for first paints: the progress view at once, then the home or
 * failure view when the gate changes phase. The gate's own first frame lets the program go on;
 * either of the others quits it.
 */
#include "app/ui/StartupMarks.h"

#include "app/ui/StartupGate.h"
#include "core/MonotonicClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

void printMark(const char *name)
{
    std::printf("startup-mark %s %lld\n", name, static_cast<long long>(monotonicMicros()));
    // Flushed at once so that a reader on a pipe, where stdout is usually buffered in blocks, gets
    // the mark without delay.
    std::fflush(stdout);
}

// Fires once on the first paint of the watched widget.
class FirstPaintWatcher : public QObject
{
public:
    // The watcher is a child of its widget and is deleted with it. The name is kept as a bare
    // pointer, so it must outlive the deferred print; string literals do.
    FirstPaintWatcher(QWidget *widget, const char *name, bool quitAfter)
        : QObject(widget), m_name(name), m_quitAfter(quitAfter)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_fired) {
            m_fired = true;
            watched->removeEventFilter(this);
            // Printed after this paint has been delivered.
            QTimer::singleShot(0, qApp, [name = m_name, quit = m_quitAfter] {
                printMark(name);
                if (quit)
                    QCoreApplication::quit();
            });
        }
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    const char *m_name;
    bool m_quitAfter;
    bool m_fired = false;
};

} // namespace

bool startupMarksRequested()
{
    return qEnvironmentVariableIsSet("ORATELLE_STARTUP_MARKS");
}

void watchStartupMarks(StartupGate *gate)
{
    new FirstPaintWatcher(gate->progressView(), "gate-frame", false);
    QObject::connect(gate, &StartupGate::phaseChanged, gate, [gate](StartupGate::Phase phase) {
        if (phase == StartupGate::Phase::ready && gate->home())
            new FirstPaintWatcher(gate->home(), "home", true);
        if (phase == StartupGate::Phase::failed)
            new FirstPaintWatcher(gate->failureView(), "failure", true);
    });
}
