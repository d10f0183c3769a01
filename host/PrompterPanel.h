#pragma once
// The output window: a frameless tool window that shows the output engine's root widget. It
// floats above other windows or covers an external display, lets clicks through outside its
// two control bands when asked, remembers the last left press for a window drag, and keeps
// the output engine told whether it is visible.
#include "core/Clock.h"
#include "core/Timers.h"
#include "host/PrompterOutputResource.h"
#include "host/PrompterPendingMouseDown.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>

class PrompterPanel final : public QWidget, public PrompterWindowControlling
{
    Q_OBJECT
public:
    static constexpr QSize initialSize{900, 360};
    static constexpr QSize minimumFloatingSize{480, 240};
    // The control bands at the top and bottom that keep taking the pointer during click-through.
    static constexpr qreal controlBandHeight = 88;
    // Re-checks after the panel becomes visible, in milliseconds.
    static constexpr int lifecycleRecheckMs[] = {300, 1000, 3000};

    struct Services {
        std::shared_ptr<TimerScheduler> timers;
        const Clock *clock = nullptr;
        std::function<QPointF()> cursorPosition;
        std::function<bool()> isLeftButtonDown;
    };

    PrompterPanel() : PrompterPanel(Services()) {}
    explicit PrompterPanel(Services services);
    ~PrompterPanel() override;

    // The engine's root widget fills the panel; null takes it out (it is not deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Called with true while the panel is visible and false once it is not (set by the factory).
    std::function<void(bool visible)> lifecycleVisibilityHandler;

    // PrompterWindowControlling
    QRectF frame() const override { return QRectF(geometry()); }
    void setFrame(const QRectF &frame, bool display) override;
    void close() override { QWidget::close(); }
    void configureFloating(const QRectF &frame, const std::optional<PrompterScreen> &display) override;
    void configureExternal(const PrompterScreen &display) override;
    void applyFloatingStyle(PrompterDesktopsBehavior behavior) override;
    PrompterDesktopsBehavior desktopsBehavior() const override { return m_desktopsBehavior; }
    void setDesktopsBehavior(PrompterDesktopsBehavior behavior) override { m_desktopsBehavior = behavior; }
    bool bodyPassthroughEnabled() const override { return m_bodyPassthroughEnabled; }
    void setBodyPassthroughEnabled(bool enabled) override;
    void applyPassthroughForCursor() override;
    std::optional<QPointF> takePendingMouseDownScreenPoint() override { return m_pendingMouseDown.take(); }
    void setDelegate(PrompterWindowDelegate *delegate) override { m_delegate = delegate; }

    // Input goes through the window (click-through outside the bands).
    bool ignoresMouseEvents() const;
    // Shown, not minimised and exposed on screen.
    bool isVisibleOnScreen() const;
    void assertLifecycleForCurrentVisibility();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setWindowFlagsKeepingShown(Qt::WindowFlags flags);
    void moveToScreen(const std::optional<PrompterScreen> &display);
    void startLifecycleVisibilityAssertion();
    void startMouseDownCaching();
    void startLifecycleReassertOnInteraction();
    void visibilityMayHaveChanged();

    Services m_services;
    PrompterPendingMouseDown m_pendingMouseDown;
    PrompterDesktopsBehavior m_desktopsBehavior = PrompterDesktopsBehavior::currentDesktop;
    bool m_bodyPassthroughEnabled = false;
    bool m_floatingStyle = false;
    PrompterWindowDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_content;
    bool m_observesVisibility = false;
    bool m_cachesMouseDowns = false;
    bool m_observesActivation = false;
    bool m_lastVisible = false; // made hidden
    std::list<std::unique_ptr<Timer>> m_rechecks;
};
