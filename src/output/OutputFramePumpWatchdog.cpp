/*
 * Decides when the output engine needs a heal and carries it out. checkFramePump acts at once when
 * an open output has frames off, and otherwise compares frame time stamps across ticks through the
 * caller's FramePumpMemory. healIfFramePumpOff skips both the mode test and the stamps. Both end
 * in healFramePump, where m_healing keeps two heals from overlapping and writeHealLine limits how
 * often a heal is logged.
 */
#include "output/OutputFramePumpWatchdog.h"

#include "core/AsyncSupport.h"
#include "core/CrashCapture.h"
#include "core/Log.h"
#include "core/UiEngine.h"
#include "output/OutputEngineServices.h"
#include "output/PrompterOutputStore.h"

namespace {
const QString kTag = QStringLiteral("Teleprompter");
constexpr qint64 kLogIntervalMicros = 10'000'000;
} // namespace

OutputFramePumpWatchdog::OutputFramePumpWatchdog(PrompterOutputStore &store) : m_store(store) {}

bool OutputFramePumpWatchdog::framePumpOff() const
{
    UiEngine *engine = m_store.engine();
    return engine && !engine->isShutDown() && engine->isFramePumpOff();
}

void OutputFramePumpWatchdog::checkFramePump(FramePumpMemory &memory)
{
    const PrompterOutputMode mode = m_store.modeNotifier().value();
    if (mode != PrompterOutputMode::closed && framePumpOff()) {
        healFramePump();
        return;
    }
    UiEngine *engine = m_store.engine();
    if (!engine || engine->isShutDown())
        return;
    const FrameScheduler &frames = engine->frames();
    // With a frame scheduled and stamps 500, 500, 500, the first tick records 500, the second
    // marks a suspect and the third heals.
    const qint64 stamp = frames.currentFrameTimeMicros();
    // A scheduler that never ran a frame has no time stamp yet.
    if (stamp != 0 && memory.lastFrameStamp != stamp) {
        memory.lastFrameStamp = stamp;
        memory.suspect = false;
        return;
    }
    // A still stamp with nothing scheduled is an idle engine, so it clears the suspicion.
    if (!frames.hasScheduledFrame()) {
        memory.suspect = false;
        return;
    }
    if (!memory.suspect) {
        memory.suspect = true;
        return;
    }
    memory.suspect = false;
    healFramePump();
}

void OutputFramePumpWatchdog::healIfFramePumpOff()
{
    if (framePumpOff())
        healFramePump();
}

void OutputFramePumpWatchdog::writeHealLine()
{
    UiEngine *engine = m_store.engine();
    const qint64 now =
        engine ? engine->container().read(outputClockProvider)->monotonicMicros() : appClock().monotonicMicros();
    // Heals at 0, 4 and 11 s write, count, then write again with a count of 1.
    if (m_lastLogMicros && now - *m_lastLogMicros < kLogIntervalMicros) {
        ++m_suppressedLogs;
        return;
    }
    QString line =
        QStringLiteral("🔧 [输出窗] 帧泵被 lifecycle 关掉（framesEnabled=false），自愈：hidden→resumed + ±1pt 尺寸摆动");
    if (m_suppressedLogs >= 1)
        line += QStringLiteral("（此前 ") + QString::number(m_suppressedLogs) + QStringLiteral(" 次已节流）");
    logWarning(line, kTag);
    m_suppressedLogs = 0;
    m_lastLogMicros = now;
}

QFuture<void> OutputFramePumpWatchdog::healFramePump()
{
    if (m_healing)
        co_return;
    m_healing = true;
    writeHealLine();
    if (UiEngine *engine = m_store.engine(); engine && !engine->isShutDown()) {
        engine->handleLifecycleState(UiEngineLifecycleState::hidden);
        engine->handleLifecycleState(UiEngineLifecycleState::resumed);
    }
    // The store outlives its watchdog's heals: both die with the binding, which keeps the store.
    auto store = m_store.shared_from_this();
    try {
        // The second resize undoes the first, so the window ends at its old size; if the first
        // fails, the second is skipped.
        const auto pending = store->sendResizeFloatingBy(QPointF(1, 1));
        co_await pending;
        const auto pending2 = store->sendResizeFloatingBy(QPointF(-1, -1));
        co_await pending2;
    } catch (...) {
        logWarning(QStringLiteral("🔧 [输出窗] 帧泵自愈的尺寸摆动失败：") + exceptionText(std::current_exception()),
                   kTag);
    }
    // Reached after a failed resize too, since the catch swallows it; a flag left set would block
    // later heals.
    m_healing = false;
}
