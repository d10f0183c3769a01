#pragma once
// Keep-awake requests, one apply at a time. Each screen has its own serialiser; only the one that
// asked most recently with ownership (the process-wide owner) applies anything, so a screen that
// is still releasing cannot switch keep-awake off under a newer one. Whatever a late loop applies
// is corrected for the owner.
//
//   auto serializer = KeepAwakeSerializer::create(apply, timers);
//   serializer->request(true, onFailure);          // claims ownership
//   serializer->request(false, onFailure, false);  // a release that claims nothing
#include "core/Timers.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Holds the display awake (true) or lets it sleep (false).
using KeepAwakeApply = std::function<QFuture<void>(bool enabled)>;
using KeepAwakeFailure = std::function<void(const QString &error)>;

class KeepAwakeSerializer : public std::enable_shared_from_this<KeepAwakeSerializer>
{
public:
    static constexpr int applyLimitMs = 3000;

    static std::shared_ptr<KeepAwakeSerializer> create(KeepAwakeApply apply, TimerScheduler &timers);

    // requestKeepAwake: remembers enabled as the wish and applies it unless the running loop
    // already will. Returns the loop's future.
    QFuture<void> request(bool enabled, KeepAwakeFailure onFailure, bool claimOwnership = true);

    bool desired() const { return m_desired; }
    std::optional<bool> applied() const { return m_applied; }
    bool isRunning() const { return m_running; }
    QFuture<void> loopFuture() const { return m_loop; }

    static std::shared_ptr<KeepAwakeSerializer> currentOwner();
    // Forgets the owner (tests start from a clean process state).
    static void clearOwner();

private:
    KeepAwakeSerializer(KeepAwakeApply apply, TimerScheduler &timers);
    QFuture<void> schedule(bool force = false);
    QFuture<void> runLoop();
    void reapplyForOwner(QFuture<void> lateApply, bool want);
    void reportFailure(const QString &error);

    KeepAwakeApply m_apply;
    TimerScheduler &m_timers;
    KeepAwakeFailure m_onFailure;
    bool m_desired = false;
    std::optional<bool> m_applied;
    bool m_running = false;
    bool m_dirty = false;
    bool m_force = false;
    QFuture<void> m_loop;
};
