#pragma once
// The host's view of the displays: one display as the output window sees it, the output's
// modes, and the service that lists the displays.
//
// Rectangles are Qt's global logical coordinates (origin top left, y down) in QRectF, so
// fractional points survive; they are rounded only when a window is placed.
#include "output/PrompterDesktopsBehavior.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QString>
#include <optional>

struct PrompterScreen {
    quint32 id = 0;
    QString name;
    bool isBuiltIn = false;
    QRectF frame;
    QRectF visibleFrame;
    // The coordinate space the frames are in: displays of one X screen share one (0 for the
    // first); two X screens each have their own, so equal frames on them lie apart.
    int desktop = 0;
    // The Qt screen behind it; empty for displays that tests make up.
    QPointer<QScreen> screen;

    bool operator==(const PrompterScreen &other) const
    {
        return id == other.id && name == other.name && isBuiltIn == other.isBuiltIn && frame == other.frame &&
               visibleFrame == other.visibleFrame && desktop == other.desktop;
    }
};

// One row of "listDisplays".
struct PrompterScreenDescription {
    quint32 id = 0;
    QString name;
    bool isBuiltIn = false;

    bool operator==(const PrompterScreenDescription &other) const = default;
};

struct PrompterWindowMode {
    enum class Kind { closed, floating, externalDisplay };
    Kind kind = Kind::closed;
    quint32 displayId = 0; // only for externalDisplay

    static PrompterWindowMode closed() { return {}; }
    static PrompterWindowMode floating() { return {Kind::floating, 0}; }
    static PrompterWindowMode externalDisplay(quint32 id) { return {Kind::externalDisplay, id}; }

    bool isClosed() const { return kind == Kind::closed; }
    bool isFloating() const { return kind == Kind::floating; }
    bool isExternal() const { return kind == Kind::externalDisplay; }
    // The name on the wire: "closed", "floating" or "externalDisplay".
    QString name() const;

    bool operator==(const PrompterWindowMode &other) const
    {
        return kind == other.kind && (kind != Kind::externalDisplay || displayId == other.displayId);
    }
};

class PrompterScreenProviding
{
public:
    virtual ~PrompterScreenProviding() = default;
    virtual QList<PrompterScreen> screens() const = 0;
    virtual std::optional<PrompterScreen> mainScreen() const = 0;
};

// A fixed list of displays, such as those of one desktop.
class PrompterScreenList final : public PrompterScreenProviding
{
public:
    PrompterScreenList(QList<PrompterScreen> screens, std::optional<PrompterScreen> main)
        : m_screens(std::move(screens)), m_main(std::move(main))
    {
    }
    QList<PrompterScreen> screens() const override { return m_screens; }
    std::optional<PrompterScreen> mainScreen() const override { return m_main; }

    // The displays of the given display's desktop, with it as the main screen unless the
    // provider's main screen lies on that desktop. Without such a display, all of them.
    static PrompterScreenList onDesktopOf(const PrompterScreenProviding &provider, std::optional<quint32> displayId);

private:
    QList<PrompterScreen> m_screens;
    std::optional<PrompterScreen> m_main;
};

// The displays Qt knows. frame = QScreen::geometry(), visibleFrame = availableGeometry().
class SystemPrompterScreenProvider final : public PrompterScreenProviding
{
public:
    // Built anew at every read, in QGuiApplication::screens() order.
    QList<PrompterScreen> screens() const override;
    // The focus window's screen, else the primary screen.
    std::optional<PrompterScreen> mainScreen() const override;

    static std::optional<PrompterScreen> prompterScreen(QScreen *screen);
    // A stable non-zero id from the screen's name and serial number. Screens that report the
    // same pair (two X screens of a test server both say "screen") mix in their position among
    // those duplicates, so every display has its own id.
    static quint32 displayId(QScreen *screen);
    // Laptop panels: names starting with "eDP", "LVDS" or "DSI".
    static bool isBuiltInName(const QString &name);
    // Manufacturer and model when Qt knows them, else QScreen::name().
    static QString displayName(QScreen *screen);
    // The position among QGuiApplication::screens() of the first screen sharing its coordinates.
    static int desktopOf(QScreen *screen);
};

// The rows "listDisplays" offers: every display Qt knows, in its order.
QList<PrompterScreenDescription> systemScreenDescriptions();
// The display id of the screen a window is on; none without a window or screen.
std::optional<quint32> displayIdOfWindowScreen(const class QWindow *window);
