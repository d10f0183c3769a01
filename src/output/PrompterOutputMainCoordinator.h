#pragma once
// The main window's driver of the prompter output, one per teleprompter screen: every change of
// the display state becomes a full snapshot (at once when the slow-changing part changed, else
// at most one per frame carrying the latest state), the UI language becomes the output's locale,
// the host's statuses are published, and the output's commands run through the screen's actions.
// The teleprompter sees it through its PrompterOutputCoordinator interface (ScreenPrompterOutput).
#include "core/FrameScheduler.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputActions.h"
#include "output/PrompterOutputConfigKey.h"

#include <map>
#include <memory>

class PrompterOutputMainCoordinator : public std::enable_shared_from_this<PrompterOutputMainCoordinator>
{
public:
    // Registers a one-shot callback to run after the next frame.
    using ScheduleAfterFrame = std::function<void(std::function<void()> callback)>;
    using StatusListener = std::function<void(const PrompterOutputStatus &status)>;

    // Takes the output channel with a new endpoint and wires its handlers to this coordinator.
    static std::shared_ptr<PrompterOutputMainCoordinator>
    create(BinaryMessenger *messenger, PrompterOutputActions actions, ScheduleAfterFrame scheduleAfterFrame);
    ~PrompterOutputMainCoordinator();

    void updateOutputFromPrompter(const OutputSnapshotSource &state, const OutputSnapshotSettings &settings,
                                  const QString &sessionId, const QString &title);
    void sendOutputSnapshot();
    void applyOutputStatusMap(const QVariantMap &map);
    QFuture<void> dispatchOutputCommand(const PrompterOutputCommand &command);
    // Failures are ignored.
    void sendPrompterOutputLocale(const QString &appLanguage);

    // Pass-throughs for the picker and the screen.
    QFuture<QVariantMap> loadOutputStatus() const { return m_client.fetchOutputStatus(); }
    QFuture<void> setOutputDesktopsBehavior(PrompterDesktopsBehavior behavior) const
    {
        return m_client.sendDesktopsBehaviorCall(behavior);
    }
    QFuture<QList<PrompterOutputDisplay>> listOutputDisplays() const { return m_client.listOutputDisplays(); }
    QFuture<void> showFloatingOutput() const { return m_client.showFloatingOutput(); }
    QFuture<void> showExternalOutput(qint64 screenId) const { return m_client.showExternalOutput(screenId); }
    QFuture<void> closePrompterOutput() const { return m_client.closePrompterOutput(); }
    QFuture<void> resetOutputFloatingPosition() const { return m_client.resetOutputFloatingPosition(); }

    const PrompterOutputStatus &status() const { return m_status; }
    // Every status call notifies, changed or not.
    int addStatusListener(StatusListener listener);
    void removeStatusListener(int id);

    // Once: clears the pending snapshot and the handlers and disposes the endpoint.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    qint64 sequence() const { return m_sequence; }
    const PrompterOutputClient &client() const { return m_client; }

private:
    PrompterOutputMainCoordinator(std::shared_ptr<PrompterOutputMainChannel> endpoint, PrompterOutputActions actions,
                                  ScheduleAfterFrame scheduleAfterFrame);
    void flush();

    PrompterOutputActions m_actions;
    PrompterOutputClient m_client;
    ScheduleAfterFrame m_scheduleAfterFrame;
    PrompterOutputStatus m_status;
    std::map<int, StatusListener> m_statusListeners;
    int m_nextListenerId = 1;
    // What the last update asked to show; none before the first.
    struct Latest {
        OutputSnapshotSource state;
        OutputSnapshotSettings settings;
        QString sessionId;
        QString title;
    };
    std::optional<Latest> m_latest;
    std::optional<PrompterOutputConfigKey> m_lastConfigKey;
    bool m_pending = false;
    bool m_frameScheduled = false;
    bool m_disposed = false;
    qint64 m_sequence = 0;
};

// A post-frame callback on the engine's frame scheduler. Its ticker runs on a timer whatever the
// window's state, so a hidden or minimised main window does not freeze the output.
PrompterOutputMainCoordinator::ScheduleAfterFrame scheduleAfterFrameOn(std::shared_ptr<FrameScheduler> frames);
