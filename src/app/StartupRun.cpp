/*
 * Remembers how a start ended: the first finish fixes the error, and listeners that come later get
 * the stored result at once.
 */
#include "app/StartupRun.h"

void StartupRun::finish(std::exception_ptr error)
{
    if (m_finished)
        return;
    // Set before the signal, so a listener added while it is being emitted is called directly.
    m_finished = true;
    m_error = error;
    emit finished();
}

void StartupRun::onFinished(QObject *context, std::function<void(std::exception_ptr)> whenDone)
{
    if (m_finished) {
        whenDone(m_error);
        return;
    }
    connect(
        this, &StartupRun::finished, context, [this, whenDone = std::move(whenDone)] { whenDone(m_error); },
        Qt::SingleShotConnection);
}
