// oratelle-decode-worker: the decode worker in a process of its own. Requests arrive
// on stdin and messages leave on stdout, as length-prefixed frames of the message
// codec. The process ends when its stdin closes, so it never outlives the app.
#include "core/Log.h"
#include "core/MessageCodec.h"
#include "core/MonotonicClock.h"
#include "speech/decoder/DecodeWorkerFrames.h"
#include "speech/decoder/SherpaDecodeWorker.h"
#include "speech/decoder/SherpaOnnxBackend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {

// Connects the decode worker to this process: its messages become frames on the output descriptor,
// and its tick requests drive a Qt timer. The timer needs a running event loop on this thread.
class ProcessWorkerHost : public SherpaWorkerHost
{
public:
    explicit ProcessWorkerHost(int outputFd) : m_outputFd(outputFd) {}

    // Set after construction, because the worker that the callback calls needs the host first. An
    // empty function makes a tick do nothing.
    std::function<void()> onTick;

    void sendMessage(const QCborMap &message) override { write(encodeWorkerFrame(QCborValue(message))); }

    void sendDebugMessage(const QCborValue &message) override
    {
        // Debug output shares the channel with real messages, so it is wrapped under the type
        // "debug" for the receiver to tell apart.
        QCborMap wrapper;
        wrapper.insert(QStringLiteral("type"), QStringLiteral("debug"));
        wrapper.insert(QStringLiteral("message"), message);
        sendMessage(wrapper);
    }

    qint64 wallClockMicros() override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    qint64 steadyMicros() override { return monotonicMicros(); }

    void startTickTimer(qint64 periodUs) override
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // QTimer is set in whole milliseconds: 2500 µs becomes 2 ms, and anything under 1000 µs is
        // raised to 1 ms, because an interval of 0 would fire on every pass of the event loop.
        m_timer.setInterval(int(std::max<qint64>(periodUs / 1000, 1)));
        // Connects only once; a second connection after a restart would run onTick twice per
        // timeout.
        if (!m_connected) {
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                if (onTick)
                    onTick();
            });
            m_connected = true;
        }
        m_timer.start();
    }

    void cancelTickTimer() override { m_timer.stop(); }

private:
    // Sends the whole frame before returning. A write may take only part of the bytes, and leaving
    // the rest out would break the length-prefixed framing for everything after it.
    void write(const QByteArray &frame)
    {
        const char *data = frame.constData();
        qsizetype left = frame.size();
        while (left > 0) {
            const ssize_t written = ::write(m_outputFd, data, size_t(left));
            if (written < 0) {
                // A signal interrupted the call before any byte was written, so the same bytes are
                // tried again.
                if (errno == EINTR)
                    continue;
                // The client is gone; nothing is listening any more.
                QCoreApplication::exit(0);
                return;
            }
            data += written;
            left -= written;
        }
    }

    int m_outputFd;
    QTimer m_timer;
    bool m_connected = false;
};

} // namespace

// Sets up the output channel first, then the host, the worker and the input notifier, and
// announces readiness just before the event loop starts. Requests and ticks all run on this one
// thread, so a long request delays both. The exit code is 0 at the end of input and 2 when framing
// is lost.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keep the protocol channel private: anything a library prints to stdout goes to stderr.
    const int protocolFd = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    ProcessWorkerHost host(protocolFd);
    SherpaDecodeWorker worker(host, std::make_shared<SherpaOnnxBackend>());
    host.onTick = [&worker] { worker.tick(); };

    WorkerFrameReader reader;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            return;
        if (got <= 0) {
            // A closed pipe stays readable, so the notifier would keep firing until the loop ends.
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        reader.append(buffer, got);
        // One read can hold several frames or end in the middle of one, so frames are taken until
        // none is complete.
        while (auto frame = reader.next()) {
            bool ok = false;
            const QVariant message = decodeMessage(*frame, &ok);
            // A frame that does not decode to a map is logged and skipped; the frame borders are
            // still known, so the next request can be read.
            if (ok && message.typeId() == QMetaType::QVariantMap)
                worker.handleMessage(message.toMap());
            else
                logWarning(QStringLiteral("Sherpa worker ignored an unreadable request"), QStringLiteral("Speech"));
        }
        // Without reliable lengths no later frame can be located, so the process gives up here.
        if (reader.isCorrupt()) {
            logError(QStringLiteral("Sherpa worker input lost its framing"), QStringLiteral("Speech"));
            QCoreApplication::exit(2);
        }
    });

    worker.sendReady();
    return app.exec();
}
