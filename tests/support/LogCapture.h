#pragma once
// What the app logs, collected while a capture lives: the app log's messages with their levels
// (LogCapture; it has debug lines recorded also in the build users run, which prints none) and the
// untagged progress lines of debugLogSink (ProgressLineCapture).
#include "core/Log.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>

class LogCapture
{
public:
    LogCapture()
    {
        m_recordedBefore = setDebugLinesRecorded(true);
        m_id = appLogger().addListener([this](const LogEvent &event) { m_events.append(event); });
    }
    ~LogCapture()
    {
        appLogger().removeListener(m_id);
        setDebugLinesRecorded(m_recordedBefore);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The messages at `atLeast` or above (every one by default).
    QStringList lines(LogLevel atLeast = LogLevel::trace) const
    {
        QStringList found;
        for (const LogEvent &event : m_events) {
            if (event.level >= atLeast)
                found.append(event.message);
        }
        return found;
    }
    QStringList warnings() const { return at(LogLevel::warning); }
    QStringList errors() const { return at(LogLevel::error); }

    // How many messages at `atLeast` or above contain `text`.
    int count(const QString &text, LogLevel atLeast = LogLevel::trace) const
    {
        const QStringList candidates = lines(atLeast);
        return int(std::count_if(candidates.begin(), candidates.end(),
                                 [&text](const QString &line) { return line.contains(text); }));
    }
    bool contains(const QString &text, LogLevel atLeast = LogLevel::trace) const { return count(text, atLeast) > 0; }

private:
    QStringList at(LogLevel level) const
    {
        QStringList found;
        for (const LogEvent &event : m_events) {
            if (event.level == level)
                found.append(event.message);
        }
        return found;
    }

    int m_id = 0;
    bool m_recordedBefore = false;
    QList<LogEvent> m_events;
};

// The untagged progress lines (debugLogSink) written while it lives; the sink before it is put
// back at its end.
class ProgressLineCapture
{
public:
    ProgressLineCapture()
    {
        debugLogSink = [this](const QString &line) { lines << line; };
    }
    ~ProgressLineCapture() { debugLogSink = m_previous; }
    ProgressLineCapture(const ProgressLineCapture &) = delete;
    ProgressLineCapture &operator=(const ProgressLineCapture &) = delete;

    QStringList lines;

private:
    std::function<void(const QString &)> m_previous = debugLogSink;
};
