#pragma once
// A local wall-clock date and time with microsecond resolution. QDateTime stops at
// milliseconds, and recogniser results are stamped to the microsecond.
#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>

class LocalTimestamp
{
public:
    LocalTimestamp() = default;

    // The current local time.
    static LocalTimestamp now();
    // The instant that many microseconds after 1970-01-01T00:00:00Z, shown in local time.
    static LocalTimestamp fromMicrosSinceEpoch(qint64 micros);
    // A local date-time plus the microseconds beyond its milliseconds (0..999).
    static LocalTimestamp fromDateTime(const QDateTime &dateTime, int extraMicros = 0);
    // ISO 8601 text: "2026-12-17T09:30:05.123456", a local time without zone designator
    // (a zone designator, when present, is honoured). 1 to 6 fractional digits are read;
    // more are rejected. None for anything else.
    static std::optional<LocalTimestamp> fromIsoString(const QString &text);

    qint64 microsSinceEpoch() const { return m_micros; }
    // The local date-time, truncated to milliseconds.
    QDateTime toDateTime() const;
    // Always six fractional digits: "2026-12-17T09:30:05.123456".
    QString toIsoString() const;

    friend bool operator==(const LocalTimestamp &, const LocalTimestamp &) = default;
    friend auto operator<=>(const LocalTimestamp &, const LocalTimestamp &) = default;

private:
    explicit LocalTimestamp(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};
