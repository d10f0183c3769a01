/*
 * Converts the window's remembered state between typed values and entries of a shared
 * PreferencesStore, which must not be null. The frame, display ID and desktops behaviour are
 * checked on reading, while the mode and display name come back as stored. The setters check
 * nothing, so the rules for bad values live in the getters.
 */
#include "host/PrompterWindowPreferences.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>

PrompterWindowPreferences::PrompterWindowPreferences(std::shared_ptr<PreferencesStore> store)
    : defaults(std::move(store))
{
}

QString PrompterWindowPreferences::defaultPath()
{
    return QFileInfo(PreferencesStore::defaultPath()).absolutePath() + QStringLiteral("/host-defaults.json");
}

QString PrompterWindowPreferences::rectText(const QRectF &rect)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. A frame
    // of 10, 20.5, 300, 200 becomes "{{10, 20.5}, {300, 200}}".
    const auto number = [](double value) { return QString::number(value, 'g', 15); };
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QRectF PrompterWindowPreferences::rectFromText(const QString &text)
{
    // Holds exactly one capturing group; the inner ones are non-capturing. Used four times in the
    // pattern, it makes captures 1 to 4 x, y, width and height, which the loop below relies on.
    static const QString number = QStringLiteral("\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*");
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\\{\\s*\\{%1,%1\\}\\s*,\\s*\\{%1,%1\\}\\s*\\}\\s*$").arg(number));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QRectF();
    double values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = match.captured(i + 1).toDouble();
        // A number too large for a double (1e400) is no coordinate: the text reads as unparsable.
        if (!std::isfinite(values[i]))
            return QRectF();
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<QRectF> PrompterWindowPreferences::floatingFrame() const
{
    const std::optional<QString> text = defaults->getString(floatingFrameKey);
    if (!text)
        return std::nullopt;
    // A missing key gives none, but unparsable text gives a present, empty rectangle, so callers
    // have to handle both.
    return rectFromText(*text);
}

void PrompterWindowPreferences::setFloatingFrame(const QRectF &frame)
{
    defaults->setString(floatingFrameKey, rectText(frame));
}

std::optional<QString> PrompterWindowPreferences::lastMode() const
{
    return defaults->getString(lastModeKey);
}

void PrompterWindowPreferences::setLastMode(const QString &mode)
{
    defaults->setString(lastModeKey, mode);
}

std::optional<QString> PrompterWindowPreferences::lastDisplayName() const
{
    return defaults->getString(lastDisplayNameKey);
}

void PrompterWindowPreferences::setLastDisplayName(const std::optional<QString> &name)
{
    if (name)
        defaults->setString(lastDisplayNameKey, *name);
    else
        defaults->remove(lastDisplayNameKey);
}

std::optional<quint32> PrompterWindowPreferences::lastFloatingDisplayID() const
{
    // A display ID is an unsigned 32-bit number; anything else stored (1e300, -1, 2^32 + 1) names
    // no display, and is range-checked before it is converted.
    constexpr double largest = std::numeric_limits<quint32>::max();
    if (const std::optional<qint64> stored = defaults->getInt(lastFloatingDisplayIdKey)) {
        // An integer out of range ends the search here; the reading as a real is tried only when
        // getInt gives none.
        if (*stored < 1 || *stored > qint64(largest))
            return std::nullopt;
        return quint32(*stored);
    }
    const std::optional<double> real = defaults->getDouble(lastFloatingDisplayIdKey);
    // NaN has to be stopped here, since both range comparisons below are false for it and it would
    // reach the cast.
    if (!real || !std::isfinite(*real))
        return std::nullopt;
    // The fraction is dropped before the range check: 7.9 reads as 7, while 0.5 becomes 0 and
    // reads as none.
    const double whole = std::trunc(*real);
    if (whole < 1 || whole > largest)
        return std::nullopt;
    return quint32(whole);
}

void PrompterWindowPreferences::setLastFloatingDisplayID(std::optional<quint32> id)
{
    // Widening to qint64 keeps IDs above 2147483647 positive, so they pass the range check when
    // read back.
    if (id)
        defaults->setInt(lastFloatingDisplayIdKey, qint64(*id));
    else
        defaults->remove(lastFloatingDisplayIdKey);
}

PrompterDesktopsBehavior PrompterWindowPreferences::lastDesktopsBehavior() const
{
    const std::optional<QString> text = defaults->getString(lastDesktopsBehaviorKey);
    // A name that desktopsBehaviorFromName does not know ends at the last fallback, so callers
    // always get a usable behaviour.
    return desktopsBehaviorFromName(text.value_or(QString())).value_or(PrompterDesktopsBehavior::currentDesktop);
}

void PrompterWindowPreferences::setLastDesktopsBehavior(PrompterDesktopsBehavior behavior)
{
    defaults->setString(lastDesktopsBehaviorKey, desktopsBehaviorName(behavior));
}

bool PrompterWindowPreferences::lastBodyPassthrough() const
{
    return defaults->getBool(lastBodyPassthroughKey).value_or(false);
}

void PrompterWindowPreferences::setLastBodyPassthrough(bool enabled)
{
    defaults->setBool(lastBodyPassthroughKey, enabled);
}
