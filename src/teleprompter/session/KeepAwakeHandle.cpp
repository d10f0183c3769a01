/*
 * Binds one serialiser to one failure reporter and lets the release happen once: until then wishes
 * go to the serialiser, afterwards both methods hand back the stored release future.
 */
#include "teleprompter/session/KeepAwakeHandle.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"

KeepAwakeHandle::KeepAwakeHandle(KeepAwakeApply apply, TimerScheduler &timers, KeepAwakeFailure onFailure)
    : m_serializer(KeepAwakeSerializer::create(std::move(apply), timers)), m_timers(timers),
      m_onFailure(onFailure ? std::move(onFailure) : KeepAwakeFailure([](const QString &error) {
          logWarning(QStringLiteral("Wakelock update failed: ") + error, QStringLiteral("Settings"));
      }))
{
}

QFuture<void> KeepAwakeHandle::setKeepScreenAwake(bool enabled)
{
    if (m_released)
        return m_releaseFuture ? *m_releaseFuture : readyFuture();
    return m_serializer->request(enabled, m_onFailure);
}

QFuture<void> KeepAwakeHandle::releaseKeepAwakeOnce()
{
    if (m_releaseFuture)
        return *m_releaseFuture;
    // Set before the request is made, so that a setKeepScreenAwake() call from here on can no
    // longer claim ownership or change the wish.
    m_released = true;
    QFuture<void> request = m_serializer->request(false, m_onFailure, false);
    m_releaseFuture = ignoringErrors(withTimeout(request, KeepAwakeSerializer::applyLimitMs, m_timers));
    return *m_releaseFuture;
}
