/*
 * Draws the prompter output surface and turns store frames into text layout, scrolling and window
 * controls. A store change leads to rebuild(), which updates the controls, lays out the text, sets
 * the scroll extent, queues a follow step for after the frame and repaints as little as it can.
 * The view fills the background, while the viewport child paints the text through the mirror flip.
 * Pointer, key and control input goes the other way, as commands or coalesced window moves sent
 * through the store. Layout, painting, hit testing and following share m_geometry, m_content and
 * the scroll position, so geometry and content must be current before the others run.
 */
#include "output/ui/PrompterOutputView.h"

#include "core/AsyncSupport.h"
#include "core/ChannelCall.h"
#include "core/CrashCapture.h"
#include "core/Log.h"
#include "core/UiEngine.h"
#include "core/ui/CircularProgressIndicator.h"
#include "output/OutputEngineLog.h"
#include "output/OutputEngineServices.h"
#include "output/OutputFramePumpWatchdog.h"
#include "output/OutputWindowKeys.h"
#include "output/PrompterOutputStore.h"
#include "output/ui/OutputControlBar.h"
#include "output/ui/OutputTexts.h"
#include "output/ui/OutputTopBar.h"
#include "output/ui/OutputUnresponsiveBanner.h"
#include "output/ui/OutputWindowHandles.h"
#include "teleprompter/layout/MirrorTransform.h"
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace {
const QString kTeleprompterTag = QStringLiteral("Teleprompter");
// Qt's mouse is a single pointer, so press, move and release all pass this one id to the gestures.
constexpr int kMousePointer = 1;
// Height in pixels of the strips that arrangeOverlay() puts along the top and bottom edges.
constexpr int kEdgeZone = 48;

// A position the view moves by itself: user drags and wheel turns, without notifications.
class UserScrollPosition : public PlainScrollPosition
{
public:
    using PlainScrollPosition::PlainScrollPosition;
    // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when its
    // upper bound is below the lower one. With an extent of 500, an offset of 620 becomes 500 and
    // -30 becomes 0.
    void setUserPixels(double offset) { setPixels(std::clamp(offset, 0.0, std::max(0.0, maxScrollExtent()))); }
};

bool isTextEditing(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// A text field counts as interactive too, so in keyPressEvent() a focused field sets both flags of
// OutputKeyFocus, while a button or slider sets only the first.
bool isInteractiveControl(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w) || isTextEditing(w);
}
} // namespace

// The text's viewport: paints the text mirrored as the frame says and turns pointer events into
// the view's gestures (through the same flip, which is its own inverse).
class OutputTextViewport : public QWidget
{
public:
    explicit OutputTextViewport(PrompterOutputView *view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("output-text-viewport"));
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        auto *mirror = new QWidget(this);
        mirror->setObjectName(QStringLiteral("output-mirror-transform"));
        // This child covers the whole viewport; without the attribute it would take the mouse
        // events meant for the viewport's own handlers.
        mirror->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mirror = mirror;
    }
    void resizeEvent(QResizeEvent *) override { m_mirror->setGeometry(rect()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // The region is passed on, not its bounding rectangle, so the separate boxes collected by
        // repaintText() stay separate and the text between them isn't drawn again.
        m_view->paintText(painter, event->region());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_view->textPointerDown(kMousePointer, event->position());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_view->textPointerMove(kMousePointer, event->position());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_view->textPointerUp(kMousePointer);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Touchpads and similar devices report pixels, which are used as they are. Otherwise 120
        // angle units, one notch of a common wheel, become 60 pixels, so a half notch of 60 units
        // gives 30.
        const double delta =
            !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * 60;
        m_view->textWheel(delta);
    }

private:
    PrompterOutputView *m_view;
    QWidget *m_mirror;
};

// Builds the helpers before the widgets and connects to the store only when both exist, because
// rebuild() uses all of them. The hooks capture this without a guard, so the destructor has to
// dispose their owners before the members go.
PrompterOutputView::PrompterOutputView(UiEngine &engine, std::shared_ptr<PrompterOutputStore> store,
                                       int controlsAutoHideDelayMs, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_store(std::move(store)),
      m_timers(engine.container().read(outputTimerSchedulerProvider)),
      m_clock(engine.container().read(outputClockProvider))
{
    setObjectName(QStringLiteral("output-surface"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    // The controls' visibility first, as everything else reads it.
    m_controlsVisibility = std::make_unique<OutputControlsVisibility>(
        engine.frames(), m_timers, controlsAutoHideDelayMs, QAccessible::isActive(), [this] { rebuild(); },
        [this] { applyControlsOpacity(); });
    // The visibility object got the present state from QAccessible::isActive() above; the observer
    // brings later changes through accessibilityActiveChanged().
    QAccessible::installActivationObserver(this);

    m_position = std::make_unique<UserScrollPosition>(engine.frames());
    // Scrolling doesn't go through rebuild(): this callback moves the rich text child and repaints
    // the viewport. The viewport is created further down, hence the check.
    m_position->setOnPixelsChanged([this](double) {
        if (m_viewport) {
            placeRichText();
            m_viewport->update();
        }
    });
    m_scrollController.attach(m_position.get());
    // The engine works on m_scrollController, which already has the position attached; the
    // destructor takes the two apart in the reverse order.
    m_followEngine =
        std::make_unique<ScrollFollowEngine>(m_scrollController, scrollFollowEnvironment(engine.container(), m_clock));
    m_followSlot = std::make_unique<PostFrameSlot>(engine.frames());
    m_gestures = std::make_unique<OutputTextGestures>(m_timers, m_store,
                                                      OutputTextGestures::Hooks{
                                                          [this](bool down) { m_followEngine->setFollowHold(down); },
                                                          [this] { m_followEngine->resetScrollFollowEngine(); },
                                                          [this](double dy) { scrollTextBy(dy); },
                                                          [this](const QPointF &point) { return unmirrored(point); },
                                                          [this](const QPointF &point) { longPressAt(point); },
                                                      });
    m_moveStats = std::make_unique<OutputActionStats>(QStringLiteral("浮窗移动"), m_clock);
    m_resizeStats = std::make_unique<OutputActionStats>(QStringLiteral("浮窗缩放"), m_clock);
    // Moves and resizes have a coalescer each but share dispatchMove(), whose last argument tells
    // them apart.
    m_moveCoalescer = std::make_unique<OutputActionCoalescer>(
        [this](const QPointF &offset) { return dispatchMove(offset, false); }, false, m_timers);
    m_resizeCoalescer = std::make_unique<OutputActionCoalescer>(
        [this](const QPointF &offset) { return dispatchMove(offset, true); }, true, m_timers);

    m_hoverRegion = new QWidget(this);
    m_hoverRegion->setObjectName(QStringLiteral("output-hover-region"));
    m_hoverRegion->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("output-loading"));
    auto *column = new QVBoxLayout(m_loading);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto *ring = new CircularProgressIndicator(m_loading);
    ring->setFixedSize(22, 22);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *label = new QLabel(m_loading);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 15px; background: transparent;"));
    label->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Connecting to prompter output…")));
    // Lets eventFilter() see the label's LanguageChange and set the text in the new language.
    label->installEventFilter(this);
    column->addWidget(label);
    column->addStretch();

    m_viewport = new OutputTextViewport(this);
    m_richText = new QWidget(m_viewport);
    m_richText->setObjectName(QStringLiteral("output-rich-text"));
    m_richText->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("output-chrome"));
    m_controls->setAttribute(Qt::WA_TranslucentBackground);
    // One effect on the common parent fades the top bar, the control bar and the resize handle
    // together.
    m_controlsEffect = new QGraphicsOpacityEffect(m_controls);
    m_controls->setGraphicsEffect(m_controlsEffect);
    m_topBar = new OutputTopBar(OutputTopBarHooks{
                                    [this] { prepareDrag(); },
                                    [this] {
                                        dispatchOutputAction(
                                            [store = m_store] { return ignoringErrors(store->sendStartWindowDrag()); });
                                    },
                                    [this](const QPointF &delta) {
                                        // Adds the moves that dispatchMove() has handed out since
                                        // the last drag update, because the window has shifted
                                        // under the pointer by that much. With a total of (10, 0),
                                        // of which (4, 0) is accounted for, a delta of (2, 0)
                                        // requests a move of (8, 0).
                                        const QPointF compensation = m_movedTotal - m_movedAccounted;
                                        m_movedAccounted = m_movedTotal;
                                        moveOutputWindowBy(delta + compensation);
                                    },
                                    [this] { endDrag(); },
                                    [this](const QPointF &offset) { moveOutputWindowBy(offset); },
                                },
                                m_controls);
    m_controlBar = new OutputControlBar([this](const QString &command) { sendCommand(command); }, m_controls);
    m_resizeContainer = new QWidget(m_controls);
    m_resizeContainer->setObjectName(QStringLiteral("output-resize-handle"));
    // Resizing uses the same begin and end steps as dragging the window, so the controls'
    // visibility treats both as a window drag.
    m_resizeHandle = new FloatingResizeHandle([this](const QPointF &offset) { resizeOutputWindowBy(offset); },
                                              [this](bool dragging) {
                                                  if (dragging)
                                                      prepareDrag();
                                                  else
                                                      endDrag();
                                              },
                                              m_resizeContainer);
    m_resizeHandle->setObjectName(QStringLiteral("output-resize-gesture"));
    // The container takes the handle's size here because arrangeOverlay() only moves it and
    // computes the corner position from its width and height.
    m_resizeContainer->setFixedSize(m_resizeHandle->size());

    // The first action asks the store for a new snapshot, the second sends the command that closes
    // the output.
    m_banner = new OutputUnresponsiveBanner(
        [this] { dispatchOutputAction([store = m_store] { return store->requestOutputSnapshot(); }); },
        [this] { sendCommand(QStringLiteral("closeOutput")); }, this);
    m_banner->hide();

    m_topZone = new QWidget(this);
    m_topZone->setObjectName(QStringLiteral("prompter-top-zone"));
    m_bottomZone = new QWidget(this);
    m_bottomZone->setObjectName(QStringLiteral("prompter-bottom-zone"));
    // The zones lie over the controls' area and must let clicks through to the bars.
    for (QWidget *zone : {m_topZone, m_bottomZone})
        zone->setAttribute(Qt::WA_TransparentForMouseEvents);

    applyControlsOpacity();

    connect(m_store.get(), &PrompterOutputStore::changed, this, [this] { onStoreChanged(); });
    m_modeListener = m_store->modeNotifier().addListener([this](PrompterOutputMode) { rebuild(); });
    // Focus on the controls' container or anything below it counts as focus in the controls; a
    // null widget, when the application loses focus, counts as outside.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        m_controlsVisibility->setFocusInControls(now && (m_controls == now || m_controls->isAncestorOf(now)));
    });
    // The global pointer route and the activity listener.
    qApp->installEventFilter(this);

    // Taken before the first rebuild so that a frame the store already holds isn't treated as a
    // first frame by the next onStoreChanged().
    m_lastSeenFrame = m_store->frameState();
    rebuild();
    // onStoreChanged() won't announce a frame that was there from the start, so the controls are
    // shown from here, after the frame. The weak handle covers a view destroyed before the
    // callback runs.
    if (m_lastSeenFrame) {
        std::weak_ptr<bool> alive = m_alive;
        engine.frames().addPostFrameCallback([this, alive](qint64) {
            if (!alive.expired())
                showOutputControls();
        });
    }
}

// Cuts the incoming routes first (focus, accessibility, application events, store), then disposes
// the helpers whose timers and frame callbacks point back here. Disposing first would let a late
// event reach a helper that has already been shut down.
PrompterOutputView::~PrompterOutputView()
{
    *m_alive = false;
    // Child widgets going away move the focus: nothing may reach this half-destroyed view.
    disconnect(m_focusConnection);
    QAccessible::removeActivationObserver(this);
    qApp->removeEventFilter(this);
    disconnect(m_store.get(), nullptr, this, nullptr);
    m_store->modeNotifier().removeListener(m_modeListener);
    m_gestures->dispose();
    m_controlsVisibility->dispose();
    m_followSlot->dispose();
    m_followEngine->disposeScrollFollowEngine();
    m_moveCoalescer->dispose();
    m_resizeCoalescer->dispose();
    // The engine was built on the scroll controller, so it is destroyed before the position is
    // detached from it.
    m_followEngine.reset();
    m_scrollController.detach(m_position.get());
}

bool PrompterOutputView::isFloating() const
{
    return m_store->modeNotifier().value() == PrompterOutputMode::floating;
}

QColor PrompterOutputView::surfaceColor() const
{
    // Black without a frame and on an external display; otherwise the frame's colour with its
    // alpha. fromRgba() matters here, as QColor's plain QRgb constructor ignores alpha: 0x80000000
    // stays half transparent.
    const auto &frame = m_store->frameState();
    if (!frame || m_store->modeNotifier().value() == PrompterOutputMode::externalDisplay)
        return Qt::black;
    return QColor::fromRgba(QRgb(frame->backgroundColorArgb));
}

double PrompterOutputView::textLeft() const
{
    // Centres the text block: a view 800 wide with a block of 600 puts the text at 100. The
    // viewport covers the whole view, so the value holds in viewport coordinates too.
    return (width() - m_geometry.textBlockWidth) / 2.0;
}

double PrompterOutputView::scrollOffset() const
{
    return m_position->pixels();
}

double PrompterOutputView::maxScrollExtent() const
{
    return m_position->maxScrollExtent();
}

QPointF PrompterOutputView::unmirrored(const QPointF &viewportPoint) const
{
    // Maps a pointer position to where the text lies before the flip; applying the flip again
    // undoes it, so no inverse is needed. Without a frame the mode is off.
    const auto &frame = m_store->frameState();
    const TextMirrorMode mode = frame ? frame->textMirrorMode : TextMirrorMode::off;
    return mirrorTransform(mode, QSizeF(m_viewport->size())).map(viewportPoint);
}

// ---- building -------------------------------------------------------------------------------

void PrompterOutputView::onStoreChanged()
{
    const auto &frame = m_store->frameState();
    // Worked out before m_lastSeenFrame is replaced. Since that member follows the store, a frame
    // that arrives after the store had none counts as a first frame again and shows the controls.
    const bool firstFrame = !m_lastSeenFrame && frame;
    m_lastSeenFrame = frame;
    // While a hold lasts, followStep() does nothing although requestFollow() has stored the
    // signature. Clearing it makes the rebuild below queue a follow step even if nothing else
    // changed.
    if (frame && m_gestures->endHoldIfReadingMovedOn(*frame))
        m_lastFollowSignature.reset();
    rebuild();
    if (firstFrame)
        showOutputControls();
}

// Brings everything on screen in line with the store; it can be called at any time and leaves
// unchanged parts alone. The order matters: updateControls() sets the key arrangeOverlay()
// compares, geometry comes before content, content height before the scroll extent, and the extent
// before the follow request that is clamped to it.
void PrompterOutputView::rebuild()
{
    const auto &frame = m_store->frameState();
    m_loading->setVisible(!frame);
    m_viewport->setVisible(bool(frame));
    m_controls->setVisible(bool(frame));
    m_banner->setVisible(frame && m_store->isOutputUnresponsive());
    updateControls();
    arrangeOverlay();
    // Stays true without a frame, so the repaint at the end is a full one.
    bool relaid = true;
    if (frame) {
        if (frame->themeName != QLatin1String("standardDark")) {
            logWarning(QStringLiteral("prompter output: unsupported theme \"") + frame->themeName +
                           QStringLiteral("\" ignored, rendering standardDark (MVP dark-lock)"),
                       QStringLiteral("Settings"));
        }
        const double w = m_viewport->width(), h = m_viewport->height();
        const PrompterLayoutSpec spec{frame->maxLineWidthPercent, frame->horizontalMargin,       frame->readingBand,
                                      frame->letterSpacing,       frame->paragraphSpacingPolicy, frame->textAlign};
        // Whether the controls are visible is an input of the layout, which is why the visibility
        // object's change callback runs rebuild() and not just a repaint.
        m_geometry = computeLayoutGeometry(spec, controlsVisible(), frame->fontSize, frame->lineHeight, h, w);
        m_style = prompterTextStyle(*m_engine.container().read(prompterTextStyleStateProvider), frame->fontSize,
                                    frame->letterSpacing, frame->lineHeight);
        const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(m_style, layoutDirection());
        relaid = m_content.update(*frame, m_style, m_geometry.textBlockWidth, snapshot);
        m_content.setHighlights(*frame, m_style);
        placeRichText();
        // The part of padded text that doesn't fit the viewport: 200 + 1500 + 300 in a height of
        // 800 leaves 1200 to scroll. Short text gives a negative value, which becomes 0 for the
        // position.
        const double extent = m_geometry.paddingTop + m_content.height() + m_geometry.paddingBottom - h;
        m_position->setExtent(std::max(0.0, extent), h);
        // Text that got shorter, or a taller viewport, can leave the offset past the new end. The
        // extent is already set, so setUserPixels() clamps against the new one and turns a
        // negative extent into 0.
        if (scrollOffset() > std::max(0.0, extent))
            static_cast<UserScrollPosition *>(m_position.get())->setUserPixels(extent);
        requestFollow(*frame);
    }
    applyControlsOpacity();
    // The values besides the text layout that decide how the surface looks. The scroll offset
    // isn't among them because the position's own callback repaints after a scroll.
    std::optional<PaintInputs> inputs;
    if (frame) {
        inputs = PaintInputs{m_viewport->size(), textLeft(), m_geometry.paddingTop, frame->textMirrorMode,
                             surfaceColor().rgba()};
    }
    // A new reading position: only the characters whose highlights changed are drawn again.
    if (!relaid && inputs && inputs == m_paintInputs) {
        repaintText(m_content.changedHighlightBoxes());
        return;
    }
    m_paintInputs = inputs;
    // Both are needed: the view paints the background colour and the viewport paints the text.
    update();
    m_viewport->update();
}

void PrompterOutputView::placeRichText()
{
    // It scrolls with the text; left behind, the next rebuild would move it and redraw it all.
    m_richText->setGeometry(QRect(int(textLeft()), int(m_geometry.paddingTop - scrollOffset()),
                                  int(m_geometry.textBlockWidth), int(m_content.height())));
}

void PrompterOutputView::repaintText(const QList<QRectF> &boxes)
{
    const auto &frame = m_store->frameState();
    if (boxes.isEmpty() || !frame)
        return;
    const QRect viewport = m_viewport->rect();
    const QTransform mirror = mirrorTransform(frame->textMirrorMode, QSizeF(viewport.size()));
    const QPointF origin(textLeft(), m_geometry.paddingTop - scrollOffset());
    QRegion region;
    // Boxes come in text block coordinates: they are shifted to the viewport, flipped as the text
    // is, and rounded outwards so that soft glyph edges are covered. A span from 10.2 to 20.6
    // becomes 10 to 21.
    for (const QRectF &box : boxes)
        region += mirror.mapRect(box.translated(origin)).toAlignedRect() & viewport;
    m_viewport->update(region);
}

// Queues a scroll to the reading position only when something that can affect it has changed. A
// rebuild with the same inputs therefore doesn't pull the text back after the user has scrolled by
// hand.
void PrompterOutputView::requestFollow(const PrompterOutputFrameState &frame)
{
    const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(m_style, layoutDirection());
    const size_t layoutHash =
        qHashMulti(0, frame.maxLineWidthPercent, frame.horizontalMargin, int(frame.readingBand), frame.letterSpacing,
                   int(frame.textAlign), m_viewport->width(), m_viewport->height(), int(snapshot.textDirection),
                   snapshot.textScale, 1.0 * snapshot.textScale, frame.fontSize * snapshot.textScale);
    // Frames of one script share its text: its hash is worked out once, not over every frame.
    if (!(frame.text.isSharedWith(m_hashedText) && frame.text.constData() == m_hashedText.constData() &&
          frame.text.size() == m_hashedText.size())) {
        // The copy shares the frame's buffer and keeps it alive, so the same address can't come
        // back with other text, and a write to either string would detach it first. Equal pointer
        // and size therefore mean equal text.
        m_hashedText = frame.text;
        m_textHash = qHash(frame.text);
    }
    // Anything new that influences the scroll target or the timing of the follow has to be added
    // here, or a change of it alone will be taken for a repeat and dropped.
    const size_t signature = qHashMulti(
        0, m_textHash, frame.isListening, layoutHash, controlsVisible(), int(frame.paragraphSpacingPolicy),
        m_store->frameListsIdentity(), frame.scrollAnchorIndex, frame.predictedCharIndex, frame.partialEndIndex,
        frame.lockedCharIndex, frame.speechLanguage, frame.lineHeight, frame.fontSize, frame.highlightsActivated);
    if (m_lastFollowSignature == signature)
        return;
    m_lastFollowSignature = signature;
    ++m_followRequests;
    std::weak_ptr<bool> alive = m_alive;
    // Geometry and frame are copied, so the step works with the pair that belonged to the request
    // even if the store has moved on by then.
    m_followSlot->schedule([this, alive, geometry = m_geometry, frame] {
        if (!alive.expired())
            followStep(geometry, frame);
    });
}

void PrompterOutputView::followStep(PrompterLayoutGeometry geometry, PrompterOutputFrameState frame)
{
    // A step skipped here isn't tried again on its own, as its signature is already stored; the
    // code that ends a hold clears the signature for that reason.
    if (m_gestures->isHolding() || !m_scrollController.hasClients() || m_content.isEmpty())
        return;
    m_followEngine->updateScrollGeometry(frame.fontSize, frame.lineHeight, m_content.linePitch());
    // The frame counts characters in the script's text, while the layout counts them in the
    // rendered text. The index is clamped first, so one outside the text lands on its start or
    // end.
    const qint64 anchor = m_content.paragraphLayout().logicalToRendered(
        std::clamp<qint64>(frame.scrollAnchorIndex, 0, frame.text.size()));
    const double caret = m_content.caretCenterY(anchor);
    // Puts the caret's line on the anchor height. A caret at 900 with top padding 200 and anchor
    // 300 gives 800; a caret at 50 gives -50, which becomes 0, so the first lines sit above the
    // anchor.
    const double target =
        std::clamp(caret + geometry.paddingTop - geometry.anchorY, 0.0, std::max(0.0, maxScrollExtent()));
    m_followEngine->animateScrollTo(target, ScrollFollowBehavior::smoothFollow, QStringLiteral("output-anchor"));
}

void PrompterOutputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode writes the colour with its alpha instead of blending it, so a translucent
    // surface gets exactly the alpha of the frame.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), surfaceColor());
}

void PrompterOutputView::paintText(QPainter &painter, const QRegion &area)
{
    const auto &frame = m_store->frameState();
    if (!frame || m_content.isEmpty())
        return;
    const QSizeF size(m_viewport->size());
    const QTransform mirror = mirrorTransform(frame->textMirrorMode, size);
    // Combined with the painter's own transform, not replacing it. Everything set afterwards, the
    // clip included, is in unmirrored coordinates.
    painter.setTransform(mirror, true);
    const QPointF origin(textLeft(), m_geometry.paddingTop - scrollOffset());
    // Asked for only when the background lets something show through.
    const bool softShadow = surfaceColor().alpha() != 255;
    // Piece by piece: each piece clips to a plain rectangle, the fast case of the raster engine,
    // and draws only what can reach it.
    for (const QRect &piece : area) {
        // The flip is its own inverse: the piece in the unmirrored view.
        const QRectF unmirrored = mirror.mapRect(QRectF(piece)) & QRectF(QPointF(), size);
        // Replaces the previous piece's clip. With a left-right flip in a viewport 800 wide, the
        // screen piece from x 100 to 200 is clipped as 600 to 700 here.
        painter.setClipRect(unmirrored);
        m_content.paint(painter, origin, unmirrored, softShadow);
    }
}

void PrompterOutputView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_hoverRegion->setGeometry(rect());
    m_loading->setGeometry(rect());
    // The viewport needs its new size before rebuild(), which reads the layout width and height
    // from it.
    m_viewport->setGeometry(rect());
    rebuild();
}

void PrompterOutputView::arrangeOverlay()
{
    // Only a new size, new control states or another language move the overlay.
    const auto key = std::make_tuple(size(), m_controlsKey, m_arrangedLanguage);
    if (m_overlayKey == key)
        return;
    m_overlayKey = key;
    m_controls->setGeometry(rect());
    const int w = width(), h = height();
    const int topHeight = m_topBar->heightForWidth(w);
    m_topBar->setGeometry(0, 0, w, topHeight);
    const int barHeight = m_controlBar->heightForWidth(w);
    m_controlBar->setGeometry(0, h - barHeight, w, barHeight);
    m_resizeContainer->move(w - 8 - m_resizeContainer->width(), h - 8 - m_resizeContainer->height());
    // The handle overlaps the control bar's corner and must stay on top to get the mouse.
    m_resizeContainer->raise();
    const int bannerWidth = std::max(0, w - 24);
    // heightForWidth() gives -1 for a widget whose height doesn't depend on its width; the size
    // hint is used then.
    m_banner->setGeometry(12, 8, bannerWidth,
                          m_banner->heightForWidth(bannerWidth) > 0 ? m_banner->heightForWidth(bannerWidth)
                                                                    : m_banner->sizeHint().height());
    m_banner->raise();
    m_topZone->setGeometry(0, 0, w, kEdgeZone);
    m_bottomZone->setGeometry(0, h - kEdgeZone, w, kEdgeZone);
}

// Passes the frame's title, listening state, language, font size and mirror mode to the bars.
// Without a frame they get an empty title and the default state. The floating flag is part of the
// compared state, so a change of mode also gets through.
void PrompterOutputView::updateControls()
{
    const auto &frame = m_store->frameState();
    const bool floating = isFloating();
    OutputControlBarState bar;
    if (frame) {
        bar.listening = frame->isListening;
        bar.speechLanguage = frame->speechLanguage;
        bar.fontSize = frame->fontSize;
        bar.mirror = frame->textMirrorMode;
    }
    bar.floating = floating;
    // Frames that only move the reading position leave the controls as they are.
    ControlsKey key{frame ? frame->title : QString(), frame && frame->bodyPassthrough, bar};
    if (m_controlsKey == key)
        return;
    m_controlsKey = std::move(key);
    m_topBar->setState(m_controlsKey->title, m_controlsKey->bodyPassthrough, floating);
    m_controlBar->setState(bar);
    m_resizeContainer->setVisible(floating);
}

void PrompterOutputView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // After the controls took their new texts.
        ++m_arrangedLanguage;
        QMetaObject::invokeMethod(
            this, [this] { arrangeOverlay(); }, Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

// ---- controls visibility ----------------------------------------------------------------------

void PrompterOutputView::applyControlsOpacity()
{
    const double opacity = m_controlsVisibility->opacity();
    m_controlsEffect->setOpacity(opacity);
    // At full opacity the effect is switched off, since an active one makes Qt render the whole
    // subtree through a pixmap at each repaint.
    m_controlsEffect->setEnabled(opacity < 1.0);
    // No hits while hidden.
    m_controls->setAttribute(Qt::WA_TransparentForMouseEvents, !controlsVisible());
}

void PrompterOutputView::accessibilityActiveChanged(bool active)
{
    m_controlsVisibility->setAssistiveTechnologyActive(active);
}

void PrompterOutputView::prepareDrag()
{
    // Both sums restart at zero, so the first update of a new drag isn't corrected by moves from
    // an earlier one.
    m_movedTotal = m_movedAccounted = QPointF();
    m_controlsVisibility->beginWindowDrag();
}

void PrompterOutputView::endDrag()
{
    m_controlsVisibility->endWindowDrag();
}

// ---- commands and window calls -----------------------------------------------------------------

QFuture<void> PrompterOutputView::dispatchOutputAction(std::function<QFuture<void>()> action)
{
    try {
        const auto pending = action();
        co_await pending;
    } catch (const PlatformChannelError &) {
    } catch (const MissingChannelHandlerError &) {
    } catch (...) {
        logOutputEngineError(QStringLiteral("Output window action failed"), std::current_exception(),
                             currentStackTrace());
    }
}

void PrompterOutputView::sendCommand(const QString &name)
{
    dispatchOutputAction([store = m_store, name] { return store->sendOutputCommand(name); });
}

void PrompterOutputView::moveOutputWindowBy(const QPointF &offset)
{
    // A zero offset is neither counted in the statistics nor sent.
    if (offset.isNull())
        return;
    m_moveStats->recordRequest();
    m_moveCoalescer->add(offset);
}

void PrompterOutputView::resizeOutputWindowBy(const QPointF &offset)
{
    if (offset.isNull())
        return;
    m_resizeStats->recordRequest();
    m_resizeCoalescer->add(offset);
}

// Called by the coalescers with the offset they have gathered. A move is added to m_movedTotal
// before it is sent, whatever its outcome, so the next drag update can compensate for it.
QFuture<void> PrompterOutputView::dispatchMove(QPointF offset, bool resize)
{
    OutputActionStats &stats = resize ? *m_resizeStats : *m_moveStats;
    if (!resize)
        m_movedTotal += offset;
    const qint64 wait = stats.takeQueueWaitMicros();
    const qint64 start = stats.nowMicros();
    QFuture<void> sent = resize ? m_store->sendResizeFloatingBy(offset) : m_store->sendMoveFloatingBy(offset);
    // The dispatch is recorded when the call ends, also after an error.
    std::weak_ptr<bool> alive = m_alive;
    // The statistics belong to the view, so the raw pointer may only be used after the check that
    // the view still exists.
    OutputActionStats *statsPtr = &stats;
    whenFinished(sent, [alive, statsPtr, wait, start](QFuture<void>) {
        if (!alive.expired())
            statsPtr->recordDispatch(wait, statsPtr->nowMicros() - start);
    });
    // The call has already started; wrapping its future only adds the common error handling.
    return dispatchOutputAction([sent] { return sent; });
}

// ---- hand scroll and long press ----------------------------------------------------------------

void PrompterOutputView::scrollTextBy(double dy)
{
    // Dragging down shows earlier text: at offset 300 a dy of 40 gives 260. setUserPixels() stops
    // it at both ends.
    static_cast<UserScrollPosition *>(m_position.get())->setUserPixels(scrollOffset() - dy);
}

// Finds the character under a long press, lets following take over again and sends that
// character's index as the manual sync position.
void PrompterOutputView::longPressAt(const QPointF &position)
{
    const auto &frame = m_store->frameState();
    if (!frame || frame->text.isEmpty() || m_content.isEmpty())
        return;
    const QPointF view = unmirrored(position);
    // From viewport to text block coordinates. With the text at 100, top padding 200 and offset
    // 300, a press at (150, 50) is (50, 150) in the block. The clamp below moves a press in the
    // margins to the nearest edge of the text.
    const QPointF local(view.x() - textLeft(), view.y() - (m_geometry.paddingTop - scrollOffset()));
    const QPointF clamped(std::clamp(local.x(), 0.0, m_geometry.textBlockWidth),
                          std::clamp(local.y(), 0.0, std::max(0.0, m_content.height())));
    const qint64 rendered = m_content.renderedPositionAt(clamped);
    // The command speaks of positions in the script's text, so the rendered position is converted
    // back and kept within the text length.
    const qint64 logical =
        std::clamp<qint64>(m_content.paragraphLayout().renderedToLogical(rendered), 0, frame->text.size());
    m_gestures->endHold();
    // Without this the rebuild could find the signature unchanged and leave the text where the
    // hand scroll put it.
    m_lastFollowSignature.reset();
    rebuild();
    // The labels read swapped; the line keeps them as they have always been written.
    logDebug(QStringLiteral("[长按同步] tapped=") + QString::number(logical) + QStringLiteral(" logical=") +
                 QString::number(rendered) + QStringLiteral(" locked=") + QString::number(frame->lockedCharIndex),
             kTeleprompterTag);
    dispatchOutputAction(
        [store = m_store, logical] { return store->sendOutputCommand(QStringLiteral("manualSync"), logical); });
}

// ---- keys and the global pointer route ---------------------------------------------------------

void PrompterOutputView::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    // Focus on the surface itself doesn't count as being in a control, so the output's keys stay
    // available there.
    const bool focusInside = focus && focus != this && isAncestorOf(focus);
    const OutputKeyFocus where{focusInside && isInteractiveControl(focus), focusInside && isTextEditing(focus)};
    const std::optional<OutputKeyAction> action =
        outputKeyAction(event->key(), event->modifiers(), isFloating(), where);
    if (!action) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    // An action is either a command or a window move; an empty command marks the move, which goes
    // through the same coalescer as dragging.
    if (action->command.isEmpty())
        moveOutputWindowBy(action->windowMove);
    else
        sendCommand(action->command);
    showOutputControls();
}

void PrompterOutputView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The surface takes the keys that no control handles.
    if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

bool PrompterOutputView::isInside(QObject *object) const
{
    // The application filter also sees objects that aren't widgets, such as windows; the cast
    // gives null for them and they count as outside.
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && (widget == this || isAncestorOf(widget));
}

// Installed on the application, so it sees events of other windows too and each case checks where
// the event belongs. It only watches: the base class returns false and the event goes on to its
// target.
bool PrompterOutputView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // The global route: a release anywhere in the engine ends the text's press.
        if (m_gestures->dragPointer() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The release may land on another widget than the press, so any widget of the same
            // engine ends it, not just those inside this view.
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && uiEngineOf(widget) == &m_engine)
                m_gestures->releaseAnywhere();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        if (isInside(watched))
            m_store->watchdog().healIfFramePumpOff();
        break;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter:
        if (isInside(watched)) {
            m_store->watchdog().healIfFramePumpOff();
            showOutputControls();
        }
        break;
    case QEvent::LanguageChange:
        if (auto *label = qobject_cast<QLabel *>(watched); label && m_loading->isAncestorOf(label))
            label->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Connecting to prompter output…")));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
