#include "host/MainWindowPresetStore.h"

#include "host/MainWindow.h"
#include "host/PrompterWindowPreferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Qt holds a window to its minimum size on every geometry change, while the strip is smaller
// than the main window's minimum: the minimum is lifted while docked and put back after.
const char *const dockedMinimumProperty = "oratelleDockedMinimumSize";
// A minimum of its own, not none: without one the window's layout sets the content's minimum
// (hundreds of pixels), which the window manager then enforces over the strip.
constexpr QSize dockedMinimumSize(1, 1);

// The saved frame is the window's own area, as it was read.
void applyFrame(QWidget *window, const QRectF &frame)
{
    window->setGeometry(frame.toAlignedRect());
}

// The strip is the outer frame, title bar included, so the bar lies at the top of the screen.
void applyOuterFrame(QWidget *window, const QRectF &frame)
{
    const QRect outer = frame.toAlignedRect();
    const QRect inner = window->geometry();
    const QRect current = window->frameGeometry();
    const QSize decoration(current.width() - inner.width(), current.height() - inner.height());
    window->resize(outer.size() - decoration);
    window->move(outer.topLeft());
}
} // namespace

QRectF MainWindowPresetStore::stripFrame(const QRectF &visibleFrame)
{
    const qreal width = std::min<qreal>(640, visibleFrame.width());
    const qreal height = std::min<qreal>(240, visibleFrame.height());
    return {visibleFrame.center().x() - width / 2, visibleFrame.top(), width, height};
}

std::optional<QRectF> MainWindowPresetStore::enter(QWidget *window, PreferencesStore &defaults)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    defaults.setString(savedFrameKey, PrompterWindowPreferences::rectText(QRectF(window->geometry())));
    const QRectF strip = stripFrame(QRectF(screen->availableGeometry()));
    if (!window->property(dockedMinimumProperty).isValid())
        window->setProperty(dockedMinimumProperty, window->minimumSize());
    window->setMinimumSize(dockedMinimumSize);
    applyOuterFrame(window, strip);
    defaults.setBool(activeKey, true);
    return strip;
}

bool MainWindowPresetStore::exit(QWidget *window, PreferencesStore &defaults)
{
    if (!defaults.getBool(activeKey).value_or(false))
        return false;
    const QVariant minimum = window->property(dockedMinimumProperty);
    if (minimum.isValid()) {
        window->setMinimumSize(minimum.toSize());
        window->setProperty(dockedMinimumProperty, QVariant());
    }
    // A saved text that does not parse would shrink the window to nothing: the frame stays.
    if (const std::optional<QString> saved = defaults.getString(savedFrameKey)) {
        if (const std::optional<QRectF> frame =
                MainWindow::fitToScreens(PrompterWindowPreferences::rectFromText(*saved), window->minimumSize()))
            applyFrame(window, *frame);
    }
    defaults.setBool(activeKey, false);
    return true;
}

bool MainWindowPresetStore::restoreOnLaunch(QWidget *window, PreferencesStore &defaults)
{
    return exit(window, defaults);
}
