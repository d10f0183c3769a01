/*
 * Lays fading bars over the prompter content and decides when they show. Pointer moves arrive
 * through an application-wide event filter, focus changes through a qApp signal and accessibility
 * changes through an observer; all feed applyVisibility, which compares the wanted state with the
 * bars' current target. m_visible is the chrome's own wish, and mustKeepChromeVisible overrides it
 * without changing it. One hide timer, armed only while listening, clears the wish. Changes made
 * here are reported to the screen, whose answer comes back through setInputs.
 */
#include "teleprompter/chrome/ui/DesktopPrompterChrome.h"

#include "teleprompter/chrome/ui/PrompterBars.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

EdgeRevealZone::EdgeRevealZone(Edge edge, std::function<void()> onReveal, QWidget *parent)
    : QWidget(parent), m_edge(edge), m_onReveal(std::move(onReveal))
{
    setObjectName(edge == Edge::top ? QStringLiteral("prompter-top-zone") : QStringLiteral("prompter-bottom-zone"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void EdgeRevealZone::reveal() const
{
    if (m_onReveal)
        m_onReveal();
}

ChromeBarFade::ChromeBarFade(const QString &objectName, FrameScheduler &frames, QWidget *bar, QWidget *parent)
    : QWidget(parent), m_bar(bar), m_opacity(frames, 1, fadeMicros, QEasingCurve::Linear, [this] { applyOpacity(); })
{
    setObjectName(objectName);
    // Reparenting also hands the bar's lifetime to this widget; the chrome creates both bars
    // without a parent.
    bar->setParent(this);
    // The widget owns the effect from here on. It must be installed before applyOpacity runs,
    // which fetches it with graphicsEffect and casts it without a check.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    applyOpacity();
}

void ChromeBarFade::setShown(bool shown)
{
    // Holds the target at once while the opacity follows over the fade, so isShownTarget answers
    // for the end of the animation, not its present state.
    m_shown = shown;
    // Hidden, the pointer reaches the edge zones and the script beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_opacity.animateTo(shown ? 1 : 0);
}

void ChromeBarFade::applyOpacity()
{
    auto *effect = static_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    effect->setOpacity(m_opacity.value());
    // Drawn straight when opaque: the effect renders through an offscreen pixmap.
    effect->setEnabled(m_opacity.value() < 1.0);
}

void ChromeBarFade::resizeEvent(QResizeEvent *event)
{
    m_bar->setGeometry(rect());
    QWidget::resizeEvent(event);
}

DesktopPrompterChrome::DesktopPrompterChrome(FrameScheduler &frames, TimerScheduler &timers,
                                             const PrompterChromeTheme &theme,
                                             const DesktopPrompterChromeInputs &inputs, QWidget *parent)
    : QWidget(parent), m_frames(frames), m_timers(timers), m_theme(theme), m_inputs(inputs),
      m_visible(inputs.controlsVisible)
{
    setObjectName(QStringLiteral("desktop-prompter-chrome"));
    setMouseTracking(true);
    m_topZone = new EdgeRevealZone(
        EdgeRevealZone::Edge::top, [this] { revealChrome(); }, this);
    m_bottomZone = new EdgeRevealZone(
        EdgeRevealZone::Edge::bottom, [this] { revealChrome(); }, this);
    m_statusBar = new DesktopStatusBar(theme);
    m_transportBar = new PrompterTransportBar(theme);
    m_topFade = new ChromeBarFade(QStringLiteral("desktop-prompter-top-opacity"), frames, m_statusBar, this);
    m_bottomFade = new ChromeBarFade(QStringLiteral("desktop-prompter-bottom-opacity"), frames, m_transportBar, this);
    m_persistentClose = new QPushButton(this);
    m_persistentClose->setObjectName(QStringLiteral("desktop-prompter-output-close-persistent"));
    m_persistentClose->setCursor(Qt::PointingHandCursor);
    QColor face = theme.activeColor;
    face.setAlphaF(0.16);
    m_persistentClose->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                                    " border-radius: 18px; padding: 8px 16px; font-weight: 600; }")
                                         .arg(theme.activeColor.name(QColor::HexArgb), face.name(QColor::HexArgb)));
    connect(m_persistentClose, &QPushButton::clicked, this, [this] {
        // Copied before the call because closing may lead to setInputs, which replaces m_inputs
        // and would destroy the function while it runs.
        if (const auto close = m_inputs.onCloseOutput)
            close();
    });
    m_persistentClose->hide();
    m_statusBar->setInputs(inputs);
    m_transportBar->setInputs(inputs);
    // The null event stands for the first translation and layout. It has to come after the zones,
    // fades and button exist, since layoutLayers uses them all.
    changeEvent(nullptr);
    // Installed on the application because moves over the content or a bar's buttons are delivered
    // to those widgets, not to this one.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    QAccessible::installActivationObserver(this);
    // The fades start with a shown target, so inputs that ask for hidden controls turn into a
    // fade-out here.
    const bool shown = isEffectivelyVisible();
    m_topFade->setShown(shown);
    m_bottomFade->setShown(shown);
    applyVisibility();
}

DesktopPrompterChrome::~DesktopPrompterChrome()
{
    QAccessible::removeActivationObserver(this);
    // Drops the timer before the rest of the teardown, as its callback captures this.
    m_hideTimer.reset();
}

void DesktopPrompterChrome::setContent(QWidget *content)
{
    // Deferred deletion keeps the old content valid for a call that is still running inside it.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    // Keeps the content beneath the edge zones, the bars and the close button.
    content->lower();
    content->show();
    layoutLayers();
}

void DesktopPrompterChrome::setInputs(const DesktopPrompterChromeInputs &inputs)
{
    // Compared with the previous inputs, not with m_visible, so an update that repeats the old
    // wish leaves a local hide or reveal standing. If the timer has hidden the bars and the screen
    // still sends true as before, they stay hidden. Both comparisons must come before m_inputs is
    // overwritten.
    const bool visibilityWish = inputs.controlsVisible != m_inputs.controlsVisible;
    const bool listeningEnded = m_inputs.isListening && !inputs.isListening;
    m_inputs = inputs;
    if (visibilityWish) {
        m_hideTimer.reset();
        m_visible = inputs.controlsVisible;
    }
    // Cancels a pending hide but leaves the bars as they are. Taking inputs never arms the timer;
    // a reveal, a focus loss or an assistive change does that.
    if (listeningEnded)
        m_hideTimer.reset();
    m_statusBar->setInputs(inputs);
    m_transportBar->setInputs(inputs);
    applyVisibility();
}

bool DesktopPrompterChrome::mustKeepChromeVisible() const
{
    const bool assistive = m_assistiveProbe ? m_assistiveProbe() : QAccessible::isActive();
    // The desktop has no "accessible navigation" request.
    return assistive || !m_focusedZones.isEmpty();
}

void DesktopPrompterChrome::setAssistiveTechnologyProbe(std::function<bool()> probe)
{
    m_assistiveProbe = std::move(probe);
}

void DesktopPrompterChrome::accessibilityActiveChanged(bool)
{
    assistiveTechnologyChanged();
}

// Leaves m_visible alone. If it is already false and no bar has focus, the bars fade out as soon
// as the technology goes inactive, without waiting for the timer.
void DesktopPrompterChrome::assistiveTechnologyChanged()
{
    applyVisibility();
    reportVisibility(isEffectivelyVisible());
    scheduleChromeAutoHide();
}

void DesktopPrompterChrome::reportVisibility(bool visible)
{
    // Copied for the same reason as the close action: the receiver may answer with setInputs.
    if (const auto report = m_inputs.onVisibilityChanged)
        report(visible);
}

void DesktopPrompterChrome::scheduleChromeAutoHide()
{
    // Dropped before the checks, so a call that arms nothing still cancels the earlier countdown.
    m_hideTimer.reset();
    if (!m_inputs.isListening || mustKeepChromeVisible())
        return;
    m_hideTimer = m_timers.singleShot(m_inputs.autoHideDelayMs, [this] {
        // Tested again on expiry, because focus or assistive technology may have changed during
        // the delay. isVisible is the chrome widget's own visibility, while m_visible concerns the
        // bars.
        if (!isVisible() || mustKeepChromeVisible())
            return;
        m_visible = false;
        applyVisibility();
        reportVisibility(false);
    });
}

void DesktopPrompterChrome::revealChrome()
{
    if (!m_visible) {
        m_visible = true;
        applyVisibility();
    }
    // Reported, and the timer restarted, even if the bars already show: each further move inside
    // an edge strip grants the full delay again.
    reportVisibility(true);
    scheduleChromeAutoHide();
}

void DesktopPrompterChrome::handleChromeZoneFocus(const QString &zone, bool focused)
{
    if (focused)
        m_focusedZones.insert(zone);
    else
        m_focusedZones.remove(zone);
    // The set has to be updated first, as applyVisibility reads it through mustKeepChromeVisible.
    // Gaining focus also sets m_visible, so on losing it the bars normally stay until the timer
    // ends.
    applyVisibility();
    if (focused)
        revealChrome();
    else
        scheduleChromeAutoHide();
}

void DesktopPrompterChrome::onFocusChanged(QWidget *now)
{
    // A null widget, as when the application loses focus, counts as leaving both bars. Comparing
    // with the stored set means that tabbing between two buttons of the same bar changes nothing.
    const bool top = now && m_topFade->isAncestorOf(now);
    const bool bottom = now && m_bottomFade->isAncestorOf(now);
    const QString topZone = QStringLiteral("top");
    const QString bottomZone = QStringLiteral("bottom");
    if (m_focusedZones.contains(topZone) != top)
        handleChromeZoneFocus(topZone, top);
    if (m_focusedZones.contains(bottomZone) != bottom)
        handleChromeZoneFocus(bottomZone, bottom);
}

void DesktopPrompterChrome::applyVisibility()
{
    const bool shown = isEffectivelyVisible();
    // Both fades get the same target everywhere, so the top one answers for both. The test avoids
    // restarting the animation on each update.
    if (m_topFade->isShownTarget() != shown) {
        m_topFade->setShown(shown);
        m_bottomFade->setShown(shown);
    }
    const bool persistentClose = !shown && m_inputs.isOutputOpen && bool(m_inputs.onCloseOutput);
    // isVisibleTo gives the button's own state even while the chrome is not on screen yet, where
    // isVisible would be false.
    if (m_persistentClose->isVisibleTo(this) != persistentClose) {
        m_persistentClose->setVisible(persistentClose);
        m_persistentClose->raise();
    }
}

void DesktopPrompterChrome::layoutLayers()
{
    const QRect area = rect();
    if (m_content)
        m_content->setGeometry(area);
    m_topZone->setGeometry(0, 0, area.width(), EdgeRevealZone::height);
    m_bottomZone->setGeometry(0, area.height() - EdgeRevealZone::height, area.width(), EdgeRevealZone::height);
    const int top = int(m_theme.headerHeight);
    const int bottom = int(m_theme.transportBarHeight);
    m_topFade->setGeometry(0, 0, area.width(), top);
    m_bottomFade->setGeometry(0, area.height() - bottom, area.width(), bottom);
    m_persistentClose->adjustSize();
    // Sits 12 px from the top and right edges: in an 800 px wide chrome a 120 px button starts at
    // x = 668. Its size must be adjusted first.
    m_persistentClose->move(area.width() - 12 - m_persistentClose->width(), 12);
    m_topFade->raise();
    m_bottomFade->raise();
    m_persistentClose->raise();
}

void DesktopPrompterChrome::resizeEvent(QResizeEvent *event)
{
    layoutLayers();
    QWidget::resizeEvent(event);
}

bool DesktopPrompterChrome::eventFilter(QObject *watched, QEvent *event)
{
    // Pointer moves anywhere over the chrome are tested against the edge strips, so nothing
    // beneath them loses an event.
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == this || isAncestorOf(widget)) {
            QPointF global;
            if (event->type() == QEvent::MouseMove)
                global = static_cast<QMouseEvent *>(event)->globalPosition();
            else
                global = static_cast<QEnterEvent *>(event)->globalPosition();
            // Goes through global coordinates because the event's local position belongs to
            // whichever widget received it.
            const QPoint local = mapFromGlobal(global.toPoint());
            if (m_topZone->geometry().contains(local))
                m_topZone->reveal();
            else if (m_bottomZone->geometry().contains(local))
                m_bottomZone->reveal();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopPrompterChrome::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::LanguageChange) {
        m_persistentClose->setText(QCoreApplication::translate("PrompterBars", "Close output"));
        m_persistentClose->adjustSize();
        layoutLayers();
    }
    if (event)
        QWidget::changeEvent(event);
}
