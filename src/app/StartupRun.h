#pragma once
// One run of the start-up services (the start-up gate's initFuture, app/ui/StartupGate.h); what
// follows a start waits on it.
#include <QObject>
#include <exception>
#include <functional>

class StartupRun : public QObject
{
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    std::exception_ptr error() const { return m_error; }
    // Calls whenDone at once when the run has ended, else when it ends.
    void onFinished(QObject *context, std::function<void(std::exception_ptr error)> whenDone);
    void finish(std::exception_ptr error);

signals:
    void finished();

private:
    bool m_finished = false;
    std::exception_ptr m_error;
};
