/*
 * Reads a release row into an AppRelease and decides whether it is newer than the installed build.
 * Reading is lenient except about the publication time: an absent text becomes an empty string and
 * an unreadable build number becomes 0, but an unreadable time throws. The comparison reduces
 * versions to the digits of their dot-separated parts and turns to the build numbers only when all
 * parts tie.
 */
#include "app/update/AppRelease.h"

#include "core/VariantValues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

QDebug operator<<(QDebug debug, const AppRelease &release)
{
    // Restores the caller's spacing mode, which nospace() changes, when the function returns.
    QDebugStateSaver saver(debug);
    debug.nospace() << "AppRelease(" << release.version << " build " << release.buildNumber << ", artifact "
                    << release.artifactUrl << ", page " << release.pageUrl << ')';
    return debug;
}

namespace {
QString textField(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    if (isAbsentValue(value))
        return QString();
    return value.toString();
}

// The ISO-8601 forms a backend writes: with or without fractions and offset, "T" or a space.
bool parsesAsDateTime(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // Index 10 is the place right after "yyyy-MM-dd". With the offset repair below, "2024-05-01
    // 10:00:00+00" becomes "2024-05-01T10:00:00+00:00".
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    // Qt reads "+00" only as "+00:00".
    static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d{2})$"));
    text.replace(shortOffset, QStringLiteral("\\1:00"));
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid() ||
           QDateTime::fromString(text, Qt::ISODate).isValid() || QDate::fromString(text, Qt::ISODate).isValid();
}

// The digits of each "."-separated part as a decimal without leading zeros ("" for 0).
QStringList versionDigitRuns(const QString &version)
{
    // For example "v1.04.0b2" gives "1", "4", "2": letters are dropped, the digits left in a part
    // are joined, and leading zeros are cut.
    QStringList runs;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        QString digits;
        for (const QChar c : part) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        qsizetype firstNonZero = 0;
        while (firstNonZero < digits.size() && digits.at(firstNonZero) == QLatin1Char('0'))
            ++firstNonZero;
        runs.append(digits.mid(firstNonZero));
    }
    return runs;
}

// Unbounded decimals: a longer run is larger, then digit by digit.
int compareDecimalRuns(const QString &a, const QString &b)
{
    // Relies on runs without leading zeros: "10" beats "9" by length, and for equal lengths text
    // order is number order. No conversion is made, so long runs cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}
} // namespace

qint64 parseIntLoose(const QVariant &value)
{
    if (isAbsentValue(value))
        return 0;
    if (isIntegerValue(value))
        return value.toLongLong();
    // The whole text must be a number in range: "28" gives 28, while "28.5", "abc" or an
    // overflowing value gives 0.
    bool ok = false;
    const qint64 parsed = value.toString().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

AppRelease parseAppRelease(const QVariantMap &row)
{
    AppRelease release;
    release.version = textField(row, "version");
    release.buildNumber = parseIntLoose(row.value(QStringLiteral("build_number")));
    release.artifactUrl = textField(row, "artifact_url");
    release.pageUrl = textField(row, "page_url");
    release.releaseNotes = textField(row, "release_notes");
    // Read but not kept; a row must still carry a readable publication time.
    const QString publishedAt = textField(row, "published_at");
    if (!parsesAsDateTime(publishedAt))
        throw ReleaseFormatError(QStringLiteral("Invalid date format: \"%1\" (published_at)").arg(publishedAt));
    return release;
}

bool isNewerRelease(const QString &installedBuildNumber, const QString &installedVersion, const AppRelease &release)
{
    const QStringList latest = versionDigitRuns(release.version);
    const QStringList installed = versionDigitRuns(installedVersion);
    // The shorter version is padded with empty runs, and an empty run also stands for 0, so "1.4"
    // and "1.4.0" tie.
    const qsizetype length = std::max(latest.size(), installed.size());
    for (qsizetype i = 0; i < length; ++i) {
        const QString a = i < latest.size() ? latest.at(i) : QString();
        const QString b = i < installed.size() ? installed.at(i) : QString();
        const int order = compareDecimalRuns(a, b);
        if (order != 0)
            return order > 0;
    }
    // Reached only when the versions tie. An unreadable installed build number counts as 0, so a
    // release with a positive build number is then newer; equal build numbers are not.
    bool ok = false;
    qint64 installedBuild = installedBuildNumber.trimmed().toLongLong(&ok, 10);
    if (!ok)
        installedBuild = 0;
    return installedBuild < release.buildNumber;
}
