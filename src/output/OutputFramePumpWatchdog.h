#pragma once
// Revives an output engine whose frames have stopped. The host panel tells the engine hidden
// while it is covered; a panel that comes back without saying resumed leaves the engine drawing
// nothing. A heal hands the engine hidden then resumed and wiggles the window by one point, so
// the engine draws again.
#include <QFuture>
#include <QtGlobal>
#include <optional>

class PrompterOutputStore;

// What the checks remember between two ticks (held by the application root).
struct FramePumpMemory {
    bool suspect = false;
    std::optional<qint64> lastFrameStamp;
};

class OutputFramePumpWatchdog
{
public:
    explicit OutputFramePumpWatchdog(PrompterOutputStore &store);

    // The 2 s tick: heals an engine visible as floating or on a display with frames off, and one
    // whose frame time stamp stood still over two ticks with a frame scheduled.
    void checkFramePump(FramePumpMemory &memory);
    // On pointer activity: heals when frames are off, whatever the mode.
    void healIfFramePumpOff();
    QFuture<void> healFramePump();

    bool isHealing() const { return m_healing; }

private:
    bool framePumpOff() const;
    void writeHealLine();

    PrompterOutputStore &m_store;
    bool m_healing = false;
    std::optional<qint64> m_lastLogMicros;
    int m_suppressedLogs = 0;
};
