#pragma once
// The app-level changes to scripts. Each one also keeps the cloud copy up to
// date by asking for a sync shortly afterwards.
#include "core/ProviderContainerHandle.h"
#include "library/OraScript.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Timer;
class TimerScheduler;

class ScriptActions
{
public:
    using NowFunction = std::function<QDateTime()>;
    static constexpr int cloudSyncDelayMs = 300;

    ScriptActions(ProviderContainer &container, TimerScheduler &timers, NowFunction now);
    ~ScriptActions();

    // Returns the new script's id.
    qint64 createScriptRecord(const QString &content, const QString &description, const QString &title,
                              const QStringList &tags = {});
    // Stores an already built script; returns it with its new id.
    OraScript insertScriptRecord(const OraScript &script);
    void updateScriptRecord(const OraScript &script);
    // Absent (and nothing done) when the script is missing or deleted.
    std::optional<OraScript> updateScriptContent(qint64 id, const QString &content);
    // False (and no sync) when there is no such script.
    bool deleteScriptRecord(qint64 id);
    // Every call asks for its own unforced sync after the delay.
    void scheduleCloudSync();

private:
    void countCreatedScript();

    // A shared service: a holder may keep it past the container. Its delayed syncs then do
    // nothing, and a change asked for then throws ProviderContainerDisposed.
    ProviderContainerHandle m_container;
    TimerScheduler &m_timers;
    NowFunction m_now;
    std::vector<std::unique_ptr<Timer>> m_syncTimers;
};
