/*
 * Keeps an instant as one count of microseconds since 1970 and converts it to and from QDateTime
 * and ISO text. QDateTime does the calendar and time zone work on whole milliseconds or seconds,
 * and the finer digits are split off before and added back after. Equality and order compare the
 * count alone, so the zone a text was written in does not matter.
 */
#include "core/LocalTimestamp.h"

#include <QRegularExpression>
#include <chrono>

namespace {
// Floor division keeps instants before 1970 on the right millisecond.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero: -1500 / 1000 gives -1 with remainder -500, so the quotient
    // is lowered to -2.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

LocalTimestamp LocalTimestamp::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return LocalTimestamp(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

LocalTimestamp LocalTimestamp::fromMicrosSinceEpoch(qint64 micros)
{
    return LocalTimestamp(micros);
}

LocalTimestamp LocalTimestamp::fromDateTime(const QDateTime &dateTime, int extraMicros)
{
    // Clamped so the extra part cannot spill into the next millisecond: 1500 becomes 999, -5
    // becomes 0.
    const int extra = qBound(0, extraMicros, 999);
    return LocalTimestamp(dateTime.toMSecsSinceEpoch() * 1000 + extra);
}

QDateTime LocalTimestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000), Qt::LocalTime);
}

QString LocalTimestamp::toIsoString() const
{
    const qint64 millis = floorDiv(m_micros, 1000);
    // Floor division keeps this in 0..999: for -1500 it is -1500 + 2000 = 500.
    const qint64 micros = m_micros - millis * 1000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    // 123 ms and 456 µs give 123456, padded below to six digits.
    const qint64 fraction = local.time().msec() * 1000 + micros;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
           QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

std::optional<LocalTimestamp> LocalTimestamp::fromIsoString(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,6}))?(Z|[+-]\\d{2}:\\d{2})?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString zone = match.captured(3);
    QDateTime base;
    if (zone.isEmpty()) {
        base = QDateTime::fromString(match.captured(1), Qt::ISODate);
        if (base.isValid())
            base.setTimeSpec(Qt::LocalTime);
    } else {
        base = QDateTime::fromString(match.captured(1) + zone, Qt::ISODate);
    }
    // The pattern checks only the shape; a month 13 matches it and is turned away here.
    if (!base.isValid())
        return std::nullopt;
    QString digits = match.captured(2);
    // Padding on the right gives the digits their place value: ".5" becomes "500000", half a
    // second.
    digits = digits.leftJustified(6, QLatin1Char('0'));
    const qint64 fraction = digits.toLongLong();
    return LocalTimestamp(base.toMSecsSinceEpoch() * 1000 + fraction);
}
