/*
 * Turns Qt's screens into PrompterScreen values and narrows such a list to one desktop. The
 * provider asks QGuiApplication afresh at each call and builds each value in prompterScreen from
 * the id, name and desktop helpers. An id is computed from the screen instead of being stored, so
 * a window's screen and the listed displays can be matched by id alone. The screen queries need a
 * running QGuiApplication.
 */
#include "host/PrompterScreen.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <iterator>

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
    // The optional start value lets a second call carry on from an earlier hash, as displayId does
    // for duplicates.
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
    // Only earlier screens count, so the first of two equal ones keeps the plain hash and the
    // second mixes in "#1"; the ids of such duplicates depend on the screen order.
    for (QScreen *other : QGuiApplication::screens()) {
        if (other == screen)
            break;
        if (other->name() == name && other->serialNumber() == serial)
            ++duplicatesBefore;
    }
    // The zero byte marks where the name ends: "A" with "BC" would otherwise hash like "AB" with
    // "C".
    quint32 hash = fnv1a(name.toUtf8() + '\0' + serial.toUtf8());
    if (duplicatesBefore > 0)
        hash = fnv1a('#' + QByteArray::number(duplicatesBefore), hash);
    // 0 stands for no screen, so a hash of 0 becomes 1.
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

int SystemPrompterScreenProvider::desktopOf(QScreen *screen)
{
    const QList<QScreen *> all = QGuiApplication::screens();
    const QList<QScreen *> siblings = screen->virtualSiblings();
    // Screens of one virtual desktop find the same first index. With A and B as siblings and C
    // apart, in that order, A and B give 0 and C gives 2.
    for (int index = 0; index < all.size(); ++index) {
        if (all[index] == screen || siblings.contains(all[index]))
            return index;
    }
    return 0;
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
    result.desktop = desktopOf(screen);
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
    // The focus window is null while no window of this application has focus; the primary screen
    // then stands in, and with no screen at all the result is empty.
    QScreen *screen = focus && focus->screen() ? focus->screen() : QGuiApplication::primaryScreen();
    return prompterScreen(screen);
}

PrompterScreenList PrompterScreenList::onDesktopOf(const PrompterScreenProviding &provider,
                                                   std::optional<quint32> displayId)
{
    const QList<PrompterScreen> all = provider.screens();
    std::optional<PrompterScreen> main = provider.mainScreen();
    const auto anchor = std::find_if(all.cbegin(), all.cend(),
                                     [&displayId](const PrompterScreen &screen) { return screen.id == displayId; });
    if (!displayId || anchor == all.cend())
        return PrompterScreenList(all, main);
    QList<PrompterScreen> same;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(same),
                 [&anchor](const PrompterScreen &screen) { return screen.desktop == anchor->desktop; });
    // The main screen must share the returned list's coordinate space. If A on desktop 0 is main
    // and C, alone on desktop 1, is asked for, the list is just C with C as main.
    if (!main || main->desktop != anchor->desktop)
        main = *anchor;
    return PrompterScreenList(same, main);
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
