#pragma once
// The overlay prompter: the script with its reading highlight in a small dark panel, following
// the reading position by scrolling, turned by quarter turns and scaled to the main
// application's pixel ratio; taps, drags and its three buttons go back to the main application
// through the overlay port.
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "output/overlay/OverlayPlugins.h"
#include "output/overlay/OverlayPrompterState.h"
#include "teleprompter/layout/PrompterTextLayout.h"
#include "teleprompter/scroll/ScrollController.h"

#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>

class QVariantAnimation;
class ScrollFollowEngine;

struct OverlayEnvironment {
    std::shared_ptr<OverlayWindowPlugin> plugin;
    std::shared_ptr<OverlayPortRegistry> ports;
    std::shared_ptr<FrameScheduler> frames;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<TimerScheduler> timers;
    // The window's own ratio when not set.
    std::optional<double> systemPixelRatio;
};

class OverlayPrompterApp : public QWidget
{
    Q_OBJECT
public:
    enum class Control { toggle, restore, close };

    static constexpr double sidePadding = 12;
    static constexpr double controlBarHeight = 44;
    static constexpr double controlSize = 32;
    static constexpr int resumeFollowMs = 2000;
    static constexpr double resizeCornerSize = 32;

    OverlayPrompterApp(ProviderContainer &container, OverlayEnvironment environment, QWidget *parent = nullptr);
    ~OverlayPrompterApp() override;

    const OverlayPrompterState &state() const { return m_state; }
    bool followEnabled() const { return m_followEnabled; }
    double scrollOffset() const;
    double maxScrollOffset() const;
    ScrollFollowEngine &engine() const { return *m_engine; }

    int quarterTurns() const { return overlayQuarterTurns(m_state); }
    // Target ratio over the system's.
    double contentScale() const;
    // The content's size (the window's divided by the scale) and the turned text area's.
    QSizeF contentSize() const;
    QSizeF textAreaSize() const;
    // From the turned text area to the window.
    QTransform textAreaToWindow() const;
    // A control's rectangle in the text area's coordinates.
    QRectF controlRect(Control control) const;
    QRectF resizeCornerRect() const;
    double verticalPadding() const;

    // Handles one message of the main application (what the plug-in's stream delivers).
    void handleMessage(const QVariant &message);
    // Where following scrolls to now, or none when it cannot.
    std::optional<double> followTarget();
    void followFocus();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class OverlayScrollPosition;

    void applyScript(const QString &text);
    void scheduleFollow();
    void storeTextAreaSize();
    bool ensureLayout();
    void onScrollNotification(const ScrollNotification &notification);
    void tapText(const QPointF &textAreaPoint);
    void pressControl(Control control);
    void send(const QVariantMap &message);
    void closeWindow();
    void paintText(QPainter &painter);
    void paintControls(QPainter &painter);

    ProviderContainer &m_container;
    OverlayEnvironment m_environment;
    OverlayPrompterState m_state;
    bool m_followEnabled = true;
    QSizeF m_size;
    std::unique_ptr<Timer> m_resumeTimer;
    std::optional<int> m_messageSubscription;
    std::unique_ptr<ScrollController> m_scrollController;
    std::unique_ptr<OverlayScrollPosition> m_position;
    std::unique_ptr<ScrollFollowEngine> m_engine;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QVariantAnimation *m_dotAnimation = nullptr;
    double m_dotLevel = 0;

    // The text laid out for geometry; drawn with the highlight's colours on top.
    PrompterTextLayout m_layout;
    QString m_layoutKey;
    bool m_layoutValid = false;

    std::optional<QPointF> m_pressPoint;
    double m_pressOffset = 0;
    bool m_dragging = false;
};
