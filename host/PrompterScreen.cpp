#include "host/PrompterScreen.h"

#include <QGuiApplication>
#include <QWindow>

QString PrompterWindowMode::name() const
{
    switch (kind) {
    case Kind::floating:
        return QStringLiteral("floating");
    case Kind::externalDisplay:
        return QStringLiteral("externalDisplay");
    case Kind::closed:
        break;
    }
    return QStringLiteral("closed");
}

namespace {
// FNV-1a: stable across runs and builds, unlike qHash's seeded hash.
quint32 fnv1a(const QByteArray &bytes, quint32 hash = 2166136261u)
{
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}
} // namespace

quint32 SystemPrompterScreenProvider::displayId(QScreen *screen)
{
    if (!screen)
        return 0;
    const QString name = screen->name();
    const QString serial = screen->serialNumber();
    int duplicatesBefore = 0;
    for (QScreen *other : QGuiApplication::screens()) {
        if (other == screen)
            break;
        if (other->name() == name && other->serialNumber() == serial)
            ++duplicatesBefore;
    }
    quint32 hash = fnv1a(name.toUtf8() + '\0' + serial.toUtf8());
    if (duplicatesBefore > 0)
        hash = fnv1a('#' + QByteArray::number(duplicatesBefore), hash);
    return hash == 0 ? 1 : hash;
}

bool SystemPrompterScreenProvider::isBuiltInName(const QString &name)
{
    for (const char *prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QString SystemPrompterScreenProvider::displayName(QScreen *screen)
{
    QStringList parts;
    for (const QString &part : {screen->manufacturer().trimmed(), screen->model().trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString known = parts.join(QLatin1Char(' '));
    return known.isEmpty() ? screen->name() : known;
}

std::optional<PrompterScreen> SystemPrompterScreenProvider::prompterScreen(QScreen *screen)
{
    if (!screen)
        return std::nullopt;
    PrompterScreen result;
    result.id = displayId(screen);
    result.name = displayName(screen);
    result.isBuiltIn = isBuiltInName(screen->name());
    result.frame = QRectF(screen->geometry());
    result.visibleFrame = QRectF(screen->availableGeometry());
    result.screen = screen;
    return result;
}

QList<PrompterScreen> SystemPrompterScreenProvider::screens() const
{
    QList<PrompterScreen> result;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (std::optional<PrompterScreen> described = prompterScreen(screen))
            result.append(*described);
    }
    return result;
}

std::optional<PrompterScreen> SystemPrompterScreenProvider::mainScreen() const
{
    QWindow *focus = QGuiApplication::focusWindow();
    QScreen *screen = focus && focus->screen() ? focus->screen() : QGuiApplication::primaryScreen();
    return prompterScreen(screen);
}

QList<PrompterScreenDescription> systemScreenDescriptions()
{
    QList<PrompterScreenDescription> result;
    for (const PrompterScreen &screen : SystemPrompterScreenProvider().screens())
        result.append({screen.id, screen.name, screen.isBuiltIn});
    return result;
}

std::optional<quint32> displayIdOfWindowScreen(const QWindow *window)
{
    if (!window || !window->screen())
        return std::nullopt;
    return SystemPrompterScreenProvider::displayId(window->screen());
}
