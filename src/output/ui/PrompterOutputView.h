#pragma once
// The output window's reading view: the accepted frame's script laid out and highlighted, kept
// on the reading anchor by its own scroll follow, mirrored when the glass needs it, scrolled by
// hand (OutputTextGestures), a long press syncing the reading position, and the window controls
// over it (top bar, control bar, resize handle, banner; shown as OutputControlsVisibility says;
// keys as OutputWindowKeys says). It reads the store and sends everything through it.
#include "output/OutputActionCoalescer.h"
#include "output/OutputControlsVisibility.h"
#include "output/OutputTextContent.h"
#include "output/OutputTextGestures.h"
#include "output/PostFrameSlot.h"
#include "output/PrompterOutputRecords.h"
#include "output/ui/OutputControlBar.h"
#include "teleprompter/layout/PrompterLayoutGeometry.h"
#include "teleprompter/scroll/ScrollController.h"

#include <QAccessible>
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class Clock;
class FloatingResizeHandle;
class OutputControlBar;
class OutputTopBar;
class OutputUnresponsiveBanner;
class PrompterOutputStore;
class QGraphicsOpacityEffect;
class ScrollFollowEngine;
class TimerScheduler;
class UiEngine;

class PrompterOutputView : public QWidget, public QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    PrompterOutputView(UiEngine &engine, std::shared_ptr<PrompterOutputStore> store, int controlsAutoHideDelayMs = 3000,
                       QWidget *parent = nullptr);
    ~PrompterOutputView() override;

    // Controls (visibility, window moves and resizes).
    const OutputControlsVisibility &controlsVisibility() const { return *m_controlsVisibility; }
    bool controlsVisible() const { return m_controlsVisibility->isVisible(); }
    bool controlsShown() const { return m_controlsVisibility->isShown(); }
    void showOutputControls() { m_controlsVisibility->show(); }
    void moveOutputWindowBy(const QPointF &offset);
    void resizeOutputWindowBy(const QPointF &offset);
    // Runs a command or window call: platform and missing-handler errors are dropped silently,
    // others reported; the view goes on.
    static QFuture<void> dispatchOutputAction(std::function<QFuture<void>()> action);

    // What tests and benchmarks look at.
    const OutputTextContent &content() const { return m_content; }
    const PrompterLayoutGeometry &geometry() const { return m_geometry; }
    double textLeft() const;
    double scrollOffset() const;
    double maxScrollExtent() const;
    ScrollFollowEngine &followEngine() { return *m_followEngine; }
    const OutputTextGestures &textGestures() const { return *m_gestures; }
    bool isHolding() const { return m_gestures->isHolding(); }
    std::optional<int> dragPointer() const { return m_gestures->dragPointer(); }
    int pollMisses() const { return m_gestures->pollMisses(); }
    int followRequests() const { return m_followRequests; }
    bool isFloating() const;
    QColor surfaceColor() const;
    QWidget *textViewport() const { return m_viewport; }
    QWidget *loadingPlaceholder() const { return m_loading; }
    QWidget *controlsLayer() const { return m_controls; }
    OutputTopBar *topBar() const { return m_topBar; }
    OutputControlBar *controlBar() const { return m_controlBar; }
    FloatingResizeHandle *resizeHandle() const { return m_resizeHandle; }
    OutputUnresponsiveBanner *banner() const { return m_banner; }
    QPointF movedTotal() const { return m_movedTotal; }
    // The viewport's point (as on screen, mirrored) in the unmirrored text view.
    QPointF unmirrored(const QPointF &viewportPoint) const;
    // Builds for the current frame and size at once (the view also does on every change).
    void rebuild();

    // The pointer handling of the text, as the viewport's events drive it (positions in
    // viewport coordinates, as on screen).
    void textPointerDown(int pointer, const QPointF &position) { m_gestures->pointerDown(pointer, position); }
    void textPointerMove(int pointer, const QPointF &position) { m_gestures->pointerMove(pointer, position); }
    void textPointerUp(int pointer) { m_gestures->pointerUp(pointer); }
    void textWheel(double pixelDelta) { m_gestures->wheel(pixelDelta); }
    // Syncs the reading position to the character under the point.
    void longPressAt(const QPointF &position);

    void accessibilityActiveChanged(bool active) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OutputTextViewport;
    void onStoreChanged();
    void arrangeOverlay();
    // Paints the text that meets the area (viewport coordinates, as on screen).
    void paintText(QPainter &painter, const QRegion &area);
    // Repaints the viewport where the boxes (text coordinates) and what they draw around them show.
    void repaintText(const QList<QRectF> &boxes);
    void placeRichText();
    void updateControls();
    void applyControlsOpacity();
    void requestFollow(const PrompterOutputFrameState &frame);
    void followStep(PrompterLayoutGeometry geometry, PrompterOutputFrameState frame);
    void scrollTextBy(double dy);
    void prepareDrag();
    void endDrag();
    void sendCommand(const QString &name);
    QFuture<void> dispatchMove(QPointF offset, bool resize);
    bool isInside(QObject *object) const;

    UiEngine &m_engine;
    std::shared_ptr<PrompterOutputStore> m_store;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    ScrollController m_scrollController;
    std::unique_ptr<PlainScrollPosition> m_position;
    std::unique_ptr<ScrollFollowEngine> m_followEngine;
    OutputTextContent m_content;
    PrompterLayoutGeometry m_geometry;
    PrompterTextStyle m_style;
    std::unique_ptr<OutputTextGestures> m_gestures;
    std::unique_ptr<PostFrameSlot> m_followSlot;
    std::optional<size_t> m_lastFollowSignature;
    QString m_hashedText;
    size_t m_textHash = qHash(QString());
    std::optional<PrompterOutputFrameState> m_lastSeenFrame;
    // What the text was last drawn with besides its highlights and the scroll (which repaints by
    // itself): a rebuild that keeps all of it and the layout repaints only the lines whose
    // highlights changed.
    struct PaintInputs {
        QSize viewport;
        double textLeft = 0;
        double paddingTop = 0;
        TextMirrorMode mirror = TextMirrorMode::off;
        QRgb surface = 0;
        friend bool operator==(const PaintInputs &, const PaintInputs &) = default;
    };
    std::optional<PaintInputs> m_paintInputs;
    int m_followRequests = 0;

    std::unique_ptr<OutputControlsVisibility> m_controlsVisibility;

    std::unique_ptr<OutputActionCoalescer> m_moveCoalescer;
    std::unique_ptr<OutputActionCoalescer> m_resizeCoalescer;
    std::unique_ptr<OutputActionStats> m_moveStats;
    std::unique_ptr<OutputActionStats> m_resizeStats;
    QPointF m_movedTotal;
    QPointF m_movedAccounted;

    QWidget *m_hoverRegion = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_viewport = nullptr;
    QWidget *m_richText = nullptr;
    QWidget *m_controls = nullptr;
    QGraphicsOpacityEffect *m_controlsEffect = nullptr;
    OutputTopBar *m_topBar = nullptr;
    OutputControlBar *m_controlBar = nullptr;
    QWidget *m_resizeContainer = nullptr;
    FloatingResizeHandle *m_resizeHandle = nullptr;
    OutputUnresponsiveBanner *m_banner = nullptr;
    QWidget *m_topZone = nullptr;
    QWidget *m_bottomZone = nullptr;
    int m_modeListener = 0;
    QMetaObject::Connection m_focusConnection;
    struct ControlsKey {
        QString title;
        bool bodyPassthrough = false;
        OutputControlBarState bar;
        friend bool operator==(const ControlsKey &, const ControlsKey &) = default;
    };
    std::optional<ControlsKey> m_controlsKey;
    int m_arrangedLanguage = 0;
    std::optional<std::tuple<QSize, std::optional<ControlsKey>, int>> m_overlayKey;
};
