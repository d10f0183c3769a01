/*
 * Shows the script in a translucent panel and scrolls it so that the reading position stays near
 * the top. Messages enter through handleMessage, the one way m_state changes, which schedules a
 * follow; after the frame, followFocus takes a target from the text layout and lets the scroll
 * engine animate to it. Dragging suspends following until a timer, a tap or a new script restores
 * it. Taps and buttons change no state here but send messages through the port. Layout, hit
 * testing and text painting share the text area's coordinates, which textAreaToWindow maps to the
 * window.
 */
#include "output/overlay/ui/OverlayPrompterApp.h"

#include "core/Log.h"
#include "core/ui/MaterialIcons.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

// Distance in text area units, on either axis, at which a press turns from a tap into a drag.
constexpr double dragThreshold = 4;
// Share of the text area's height, from the top, at which following places the reading line.
constexpr double readingBand = 0.18;
const QColor panelColor(18, 18, 22, 219);
const QColor panelBorder(255, 255, 255, 46);
const QColor listeningRed(0xFF, 0x52, 0x52);

} // namespace

// A position the user can drag: its updates carry drag details.
class OverlayPrompterApp::OverlayScrollPosition : public PlainScrollPosition
{
public:
    using PlainScrollPosition::PlainScrollPosition;

    // Moves to the offset, held within the extent, and reports the step with drag details, which
    // is how onScrollNotification tells a user's drag from other scrolling. The pointer moves
    // against the offset, hence the opposite sign: from 100 to 130 the scroll delta is 30 and the
    // drag's is -30. A drag pushing against either end still reports, with a delta of 0, and so
    // still holds following off.
    void dragTo(double offset, const QPointF &local)
    {
        const double clamped = std::clamp(offset, 0.0, maxScrollExtent());
        const double delta = clamped - pixels();
        setPixels(clamped);
        dispatchNotification({ScrollNotification::Kind::update, clamped, delta, ScrollDragDetails{local, -delta}});
    }
};

OverlayPrompterApp::OverlayPrompterApp(ProviderContainer &container, OverlayEnvironment environment, QWidget *parent)
    : QWidget(parent), m_container(container), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("overlay-prompter"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Moves have to arrive with no button held, or the cursor would not change over the resize
    // corner.
    setMouseTracking(true);
    m_scrollController = std::make_unique<ScrollController>();
    m_position = std::make_unique<OverlayScrollPosition>(*m_environment.frames);
    // The position must be attached before the engine is built on the controller; the destructor
    // undoes this in reverse order.
    m_scrollController->attach(m_position.get());
    m_position->setOnPixelsChanged([this](double) { update(); });
    m_position->setNotificationListener(
        [this](const ScrollNotification &notification) { onScrollNotification(notification); });
    m_engine = std::make_unique<ScrollFollowEngine>(
        *m_scrollController, standaloneScrollFollowEnvironment(m_environment.frames, m_environment.clock),
        m_state.fontSize, m_state.lineHeight);

    m_dotAnimation = new QVariantAnimation(this);
    m_dotAnimation->setDuration(300);
    connect(m_dotAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dotLevel = value.toDouble();
        update();
    });

    // The plug-in, the scheduler and the timers may hold these callbacks longer than the widget
    // lives. Each one captures a weak pointer beside this and does nothing once the destructor has
    // released m_alive.
    std::weak_ptr<bool> alive = m_alive;
    if (m_environment.plugin) {
        m_messageSubscription = m_environment.plugin->addMessageListener([this, alive](const QVariant &message) {
            if (!alive.expired())
                handleMessage(message);
        });
        m_environment.plugin->setMethodCallHandler([this, alive](const QString &method, const QVariantMap &arguments) {
            if (alive.expired() || method != QLatin1String("onConfigurationChanged"))
                return;
            // The new screen size and orientation are only passed on; nothing is laid out again
            // here.
            send({{QStringLiteral("action"), QStringLiteral("refresh_overlay")},
                  {QStringLiteral("serviceWidth"), arguments.value(QStringLiteral("screenWidth"))},
                  {QStringLiteral("serviceHeight"), arguments.value(QStringLiteral("screenHeight"))},
                  {QStringLiteral("serviceOrientation"), arguments.value(QStringLiteral("orientation"))}});
        });
    }
    // Sent after a frame, with the message listener already registered, so an answer to it finds
    // someone listening.
    m_environment.frames->addPostFrameCallback([this, alive](qint64) {
        if (!alive.expired())
            send({{QStringLiteral("action"), QStringLiteral("overlay_ready")}});
    });
}

OverlayPrompterApp::~OverlayPrompterApp()
{
    *m_alive = false;
    // Released first, so that any callback fired during the rest of the teardown sees an expired
    // pointer and returns.
    m_alive.reset();
    if (m_resumeTimer)
        m_resumeTimer->cancel();
    m_resumeTimer.reset();
    if (m_messageSubscription && m_environment.plugin) {
        m_environment.plugin->removeMessageListener(*m_messageSubscription);
        m_environment.plugin->setMethodCallHandler({});
    }
    m_messageSubscription.reset();
    // The engine works on the controller and the controller on the position, so they are taken
    // down in that order.
    m_engine->disposeScrollFollowEngine();
    m_engine.reset();
    m_scrollController->detach(m_position.get());
    m_scrollController.reset();
}

double OverlayPrompterApp::scrollOffset() const
{
    return m_position->pixels();
}

double OverlayPrompterApp::maxScrollOffset() const
{
    return m_position->maxScrollExtent();
}

// A target ratio of 3 on a system ratio of 2 gives 1.5, so a window 360 wide holds content 240
// wide. Without a target the scale is 1, as it is for a system ratio that is not positive.
double OverlayPrompterApp::contentScale() const
{
    const double system = m_environment.systemPixelRatio.value_or(devicePixelRatioF());
    const double target = m_state.dpr.value_or(system);
    return system > 0 ? target / system : 1.0;
}

QSizeF OverlayPrompterApp::contentSize() const
{
    const double scale = contentScale();
    return QSizeF(width() / scale, height() / scale);
}

QSizeF OverlayPrompterApp::textAreaSize() const
{
    const QSizeF content = contentSize();
    // An odd number of quarter turns swaps the sides: content of 360 by 220 gives a text area of
    // 220 by 360.
    return quarterTurns() % 2 ? content.transposed() : content;
}

// The steps act on a point in the reverse of the order written: centre the text area on the
// origin, turn it, move it to the content's centre, then scale. With content of 360 by 220, one
// turn and scale 1, the text area's (0, 0) becomes (-110, -180), then (180, -110), then (360, 0),
// the window's top right corner.
QTransform OverlayPrompterApp::textAreaToWindow() const
{
    const QSizeF content = contentSize();
    const QSizeF inner = textAreaSize();
    const double scale = contentScale();
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(content.width() / 2, content.height() / 2);
    transform.rotate(90.0 * quarterTurns());
    transform.translate(-inner.width() / 2, -inner.height() / 2);
    return transform;
}

double OverlayPrompterApp::verticalPadding() const
{
    // At least as large as the reading band, so the first line can sit at the band with an offset
    // of 0. A height of 220 gives 39.6; below about 133 the minimum of 24 holds.
    return std::max(24.0, readingBand * m_size.height());
}

QRectF OverlayPrompterApp::controlRect(Control control) const
{
    const QSizeF inner = textAreaSize();
    // Centres the buttons in the bar: for a height of 220 the top is 182. Their left edges are at
    // 32, 70 and 108.
    const double top = inner.height() - controlBarHeight + (controlBarHeight - controlSize) / 2;
    // The status dot first, then the three buttons.
    const double first = sidePadding + 10 + 10;
    const int index = control == Control::toggle ? 0 : control == Control::restore ? 1 : 2;
    return QRectF(first + index * (controlSize + 6), top, controlSize, controlSize);
}

QRectF OverlayPrompterApp::resizeCornerRect() const
{
    const QSizeF inner = textAreaSize();
    return QRectF(inner.width() - resizeCornerSize, inner.height() - resizeCornerSize, resizeCornerSize,
                  resizeCornerSize);
}

// Messages that hold no map or have another type are ignored. For a status, the old listening
// flag, turns and scale are read before the state is overwritten, since the steps after it depend
// on what changed.
void OverlayPrompterApp::handleMessage(const QVariant &message)
{
    const std::optional<QVariantMap> map = overlayMessageMap(message);
    if (!map)
        return;
    const QString type = map->value(QStringLiteral("type")).toString();
    if (type == QLatin1String("script")) {
        applyScript(overlayScriptText(*map));
    } else if (type == QLatin1String("status")) {
        const bool wasListening = m_state.isListening;
        const int turns = quarterTurns();
        const double scale = contentScale();
        applyOverlayStatus(m_state, *map);
        if (wasListening != m_state.isListening) {
            m_dotAnimation->stop();
            // Starting from the level now shown keeps the dot from jumping when listening flips
            // again in the middle of a fade.
            m_dotAnimation->setStartValue(m_dotLevel);
            m_dotAnimation->setEndValue(m_state.isListening ? 1.0 : 0.0);
            m_dotAnimation->start();
        }
        // A turn or a new scale changes the text area although the window keeps its size, so no
        // resize event would report it.
        if (turns != quarterTurns() || scale != contentScale())
            storeTextAreaSize();
        update();
        m_engine->updateScrollGeometry(m_state.fontSize, m_state.lineHeight);
        scheduleFollow();
    }
}

// A repeated script is a no-op and keeps the reading position. A new one clears the indices, which
// pointed into the old text, and turns following back on even after a drag; listening, style and
// rotation stay.
void OverlayPrompterApp::applyScript(const QString &text)
{
    if (text == m_state.text)
        return;
    m_state.text = text;
    m_state.lockedCharIndex = 0;
    m_state.partialEndIndex = 0;
    m_state.predictedCharIndex = 0;
    m_state.scrollAnchorIndex.reset();
    m_state.highlightsActivated = false;
    m_followEnabled = true;
    update();
    scheduleFollow();
}

// Keeps m_size, which layout, padding and following work from, in step with the text area. An
// unchanged size returns early; otherwise following is asked for again after the frame.
void OverlayPrompterApp::storeTextAreaSize()
{
    const QSizeF size = textAreaSize();
    if (size == m_size)
        return;
    m_size = size;
    std::weak_ptr<bool> alive = m_alive;
    m_environment.frames->addPostFrameCallback([this, alive](qint64) {
        if (!alive.expired())
            scheduleFollow();
    });
}

void OverlayPrompterApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    storeTextAreaSize();
}

// Defers following to the end of a frame, so that it works from the state as it is then. Calls are
// not merged: each adds its own callback, and followFocus drops out when the target is already
// reached.
void OverlayPrompterApp::scheduleFollow()
{
    if (!m_followEnabled || m_state.text.isEmpty() || m_size.width() <= 0 || m_size.height() <= 0)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_environment.frames->addPostFrameCallback([this, alive](qint64) {
        // Checked again because a drag may have suspended following since the callback was added.
        if (!alive.expired() && m_followEnabled)
            followFocus();
    });
}

// Lays out the text for geometry, or returns false when there is no text or no width left between
// the side paddings. Callers must not use m_layout after a false result.
bool OverlayPrompterApp::ensureLayout()
{
    const double width = m_size.width() - 2 * sidePadding;
    if (m_state.text.isEmpty() || width <= 0)
        return false;
    // Colours do not move glyphs: the layout is kept while text, width and size stay.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(width).arg(m_state.fontSize).arg(m_state.lineHeight).arg(qHash(m_state.text));
    // The key holds only a hash of the text; comparing lengths as well tells apart texts of
    // different length whose hashes are equal.
    if (m_layoutValid && key == m_layoutKey && m_layout.textLength() == m_state.text.size())
        return true;
    PrompterTextStyleState current;
    // Built with highlighting off and all indices at 0, then stripped of its children, so the
    // layout depends on the root style alone and not on the reading position.
    HighlightedText root = buildHighlightedText(current, false, false, 0, 0, 0, m_state.text, m_state.fontSize,
                                                m_state.lineHeight, m_state.speechLanguage);
    root.children.clear();
    m_layout.layout(root, width, paragraphLayoutProbe(root.style), PrompterTextAlign::start);
    m_layoutKey = key;
    m_layoutValid = true;
    const double padding = verticalPadding();
    m_position->setExtent(std::max(0.0, m_layout.height() + 2 * padding - m_size.height()), m_size.height());
    return true;
}

// Finds the offset that brings the anchor to the reading band. With a text area of 360 by 220, a
// line pitch of 24 and a caret at (180, 240), r is 0.5, so 24 * 0.21 = 5.04 is added to give
// 245.04; padding and band are both 39.6 and cancel out, leaving 245.04 before the limit.
std::optional<double> OverlayPrompterApp::followTarget()
{
    if (!m_scrollController->hasClients() || m_state.text.isEmpty() || !ensureLayout())
        return std::nullopt;
    const qint64 length = m_state.text.size();
    // Without an explicit anchor the end of the partial match is used. The clamp covers indices
    // from a status that does not fit the present text.
    const qint64 anchor = std::clamp<qint64>(m_state.scrollAnchorIndex.value_or(m_state.partialEndIndex), 0, length);
    const QPointF caret = m_layout.caretOffset(anchor);
    const double overlayWidth = m_size.width();
    const double r = overlayWidth <= 0 ? 1.0 : std::clamp(caret.x() / overlayWidth, 0.0, 1.0);
    // The share of the line pitch grows from 0.12 at the left edge towards 0.30 at the right, so
    // the target creeps down along a line and the step to the next line is smaller.
    const double anchorY = caret.y() + m_layout.linePitch() * (0.12 + 0.18 * r);
    const double padding = verticalPadding();
    const double maxOffset = std::max(0.0, m_layout.height() + 2 * padding - m_size.height());
    return std::clamp(anchorY + padding - readingBand * m_size.height(), 0.0, maxOffset);
}

void OverlayPrompterApp::followFocus()
{
    const std::optional<double> target = followTarget();
    if (!target)
        return;
    const double distance = std::abs(*target - m_position->pixels());
    // Differences below one unit start no animation; from 96 on, the faster behaviour is chosen.
    if (distance < 1)
        return;
    m_engine->animateScrollTo(*target,
                              distance >= 96 ? ScrollFollowBehavior::fastCatchUp : ScrollFollowBehavior::smoothFollow,
                              QStringLiteral("overlay"));
}

void OverlayPrompterApp::onScrollNotification(const ScrollNotification &notification)
{
    // Updates without drag details are passed over, so scrolling that is not a drag cannot switch
    // following off.
    if (notification.kind != ScrollNotification::Kind::update || !notification.dragDetails)
        return;
    // Resets the engine before following is suspended, so that it starts afresh when the timer
    // brings following back.
    m_engine->resetScrollFollowEngine();
    m_followEnabled = false;
    std::weak_ptr<bool> alive = m_alive;
    m_resumeTimer = m_environment.timers->singleShot(resumeFollowMs, [this, alive] {
        if (alive.expired())
            return;
        m_followEnabled = true;
        scheduleFollow();
    });
}

// Turns a point of the text area into a character index and sends it; the highlight moves only
// when a status comes back. At offset 100 in an area of 360 by 220, a tap at (112, 90) becomes x =
// 100 and y = 90 - 39.6 + 100 = 150.4 in the layout. Taps in the margins are clamped to the
// nearest text.
void OverlayPrompterApp::tapText(const QPointF &point)
{
    // A successful ensureLayout also means the width between the paddings is positive, which the
    // clamp of x needs.
    if (m_state.text.isEmpty() || !ensureLayout())
        return;
    const double x = std::clamp(point.x() - sidePadding, 0.0, m_size.width() - 2 * sidePadding);
    const double y = std::clamp(point.y() - verticalPadding() + m_position->pixels(), 0.0, m_layout.height());
    const qint64 index = std::clamp<qint64>(m_layout.positionAt(QPointF(x, y)), 0, m_state.text.size());
    send({{QStringLiteral("action"), QStringLiteral("sync_to")}, {QStringLiteral("charIndex"), index}});
    if (m_resumeTimer)
        m_resumeTimer->cancel();
    m_resumeTimer.reset();
    // A tap ends the pause after a drag at once instead of waiting for the timer.
    m_followEnabled = true;
    scheduleFollow();
}

// The toggle leaves isListening alone; icon and dot change when a status reports it. Restore and
// close send their message before the window is closed.
void OverlayPrompterApp::pressControl(Control control)
{
    switch (control) {
    case Control::toggle:
        send({{QStringLiteral("action"), QStringLiteral("toggle")}});
        break;
    case Control::restore:
        send({{QStringLiteral("action"), QStringLiteral("restore")}});
        closeWindow();
        break;
    case Control::close:
        send({{QStringLiteral("action"), QStringLiteral("close")}});
        closeWindow();
        break;
    }
}

void OverlayPrompterApp::send(const QVariantMap &message)
{
    if (!m_environment.ports)
        return;
    // Looked up for each message, so a port registered later is found; with no port the message is
    // dropped.
    if (const auto port = m_environment.ports->lookupPortByName(QString::fromLatin1(overlayPortName)))
        (*port)(message);
}

void OverlayPrompterApp::closeWindow()
{
    if (m_environment.plugin)
        m_environment.plugin->closeOverlay();
}

// Buttons act on the press itself and return before a press point is stored, so the release that
// follows is not taken for a tap on the text.
void OverlayPrompterApp::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF inner = textAreaToWindow().inverted().map(event->position());
    for (Control control : {Control::toggle, Control::restore, Control::close}) {
        if (controlRect(control).contains(inner)) {
            pressControl(control);
            return;
        }
    }
    m_pressPoint = inner;
    // Drags are measured from this offset and the press point, not from move to move, so clamping
    // at an end adds up no error.
    m_pressOffset = m_position->pixels();
    m_dragging = false;
}

void OverlayPrompterApp::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF inner = textAreaToWindow().inverted().map(event->position());
    setCursor(resizeCornerRect().contains(inner) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (!m_pressPoint || !(event->buttons() & Qt::LeftButton))
        return;
    const double dy = inner.y() - m_pressPoint->y();
    // Once begun, a drag stays one even if the pointer returns to where it started, so its release
    // is not a tap.
    if (!m_dragging && std::abs(dy) < dragThreshold && std::abs(inner.x() - m_pressPoint->x()) < dragThreshold)
        return;
    m_dragging = true;
    // Pressing at offset 100 and moving up from y = 80 to 50 gives dy = -30 and an offset of 130.
    m_position->dragTo(m_pressOffset - dy, inner);
}

void OverlayPrompterApp::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPoint)
        return;
    const QPointF inner = textAreaToWindow().inverted().map(event->position());
    const bool tap = !m_dragging;
    m_pressPoint.reset();
    m_dragging = false;
    // Taps on the control bar beside the buttons do nothing: with a height of 220, only a y below
    // 176 reaches the text.
    if (tap && inner.y() < textAreaSize().height() - controlBarHeight)
        tapText(inner);
}

void OverlayPrompterApp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = contentScale();
    painter.scale(scale, scale);
    const QSizeF content = contentSize();
    // The half-unit inset puts the border, 1 wide and centred on the outline, wholly inside the
    // content. The panel is scaled but not turned.
    const QRectF panel(0.5, 0.5, content.width() - 1, content.height() - 1);
    painter.setPen(QPen(panelBorder, 1));
    painter.setBrush(panelColor);
    painter.drawRoundedRect(panel, 14, 14);

    painter.resetTransform();
    // This transform already contains the scale, so it must replace the one used for the panel;
    // combining them would scale twice.
    painter.setTransform(textAreaToWindow());
    paintText(painter);
    paintControls(painter);
}

void OverlayPrompterApp::paintText(QPainter &painter)
{
    const QSizeF inner = textAreaSize();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), inner));
    // An empty script, or an area too narrow for a layout, shows a faint placeholder instead.
    if (m_state.text.isEmpty() || !ensureLayout()) {
        QFont font = painter.font();
        font.setPixelSize(int(std::lround(m_state.fontSize)));
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 90));
        painter.drawText(QRectF(sidePadding, verticalPadding(), inner.width() - 2 * sidePadding, inner.height()),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("..."));
        painter.restore();
        return;
    }
    PrompterTextStyleState current;
    // Built afresh on each paint with the current indices, over the same text, font size and line
    // height as the layout, so its ranges fit the laid out characters.
    const HighlightedText highlighted = buildHighlightedText(
        current, m_state.highlightsActivated, m_state.isListening, m_state.lockedCharIndex, m_state.partialEndIndex,
        m_state.predictedCharIndex, m_state.text, m_state.fontSize, m_state.lineHeight, m_state.speechLanguage);
    // Each break is the index just after a newline: "ab\ncd" gives 3.
    QList<int> breaks;
    for (qsizetype i = m_state.text.indexOf(QLatin1Char('\n')); i >= 0;
         i = m_state.text.indexOf(QLatin1Char('\n'), i + 1))
        breaks.append(int(i + 1));
    const QList<StyledParagraph> paragraphs =
        splitSpansIntoParagraphs(ScriptContent{m_state.text, {}, breaks}, highlighted.children);
    const double top = verticalPadding() - m_position->pixels();
    painter.setPen(QColor(255, 255, 255, 235));
    for (int i = 0; i < m_layout.paragraphCount(); ++i) {
        const double y = top + m_layout.paragraphTop(i);
        const QTextLayout &layout = m_layout.paragraphLayout(i);
        // A paragraph without lines counts as one line high. Paragraphs wholly above or below the
        // area are skipped.
        const double bottom = y + std::max(1, layout.lineCount()) * m_layout.linePitch();
        if (bottom < 0 || y > inner.height())
            continue;
        QList<QTextLayout::FormatRange> colours;
        // Should the split yield fewer paragraphs than the layout, the rest are drawn without
        // highlight colours.
        if (i < paragraphs.size()) {
            for (QTextLayout::FormatRange range : paragraphFormatRanges(paragraphs.at(i))) {
                // Only the foreground is taken over, since the glyphs were placed without
                // highlights; other format properties are left out.
                QTextCharFormat colourOnly;
                if (range.format.foreground().style() != Qt::NoBrush)
                    colourOnly.setForeground(range.format.foreground());
                range.format = colourOnly;
                colours.append(range);
            }
        }
        layout.draw(&painter, QPointF(sidePadding, y), colours);
    }
    painter.restore();
}

void OverlayPrompterApp::paintControls(QPainter &painter)
{
    const QSizeF inner = textAreaSize();
    // Grab bar on the top edge, resize corner at the bottom right (both turn with the content).
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRoundedRect(QRectF(inner.width() / 2 - 18, 5, 36, 4), 2, 2);
    const QRectF corner = resizeCornerRect();
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    // Three parallel diagonals, 6, 12 and 18 units from a point 4 inside the corner.
    for (int i = 1; i <= 3; ++i) {
        const double d = 6.0 * i;
        painter.drawLine(QPointF(corner.right() - 4 - d, corner.bottom() - 4),
                         QPointF(corner.right() - 4, corner.bottom() - 4 - d));
    }

    // Control bar: status dot, then start/pause, open in app, close.
    const double barTop = inner.height() - controlBarHeight;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    // Painted after the text, so the bar darkens whatever text runs beneath it.
    painter.drawRect(QRectF(0, barTop, inner.width(), controlBarHeight));
    const QPointF dotCentre(sidePadding + 5, barTop + controlBarHeight / 2);
    QColor dot = QColor(255, 255, 255, 70);
    if (m_dotLevel > 0) {
        // Blends from a dim grey to the full red as the level rises: at 0.5 the red channel is
        // 0.28 + 0.72 * 0.5 = 0.64 and the opacity 0.65.
        dot = QColor::fromRgbF(float(0.28 + (listeningRed.redF() - 0.28) * m_dotLevel),
                               float(0.28 + (listeningRed.greenF() - 0.28) * m_dotLevel),
                               float(0.28 + (listeningRed.blueF() - 0.28) * m_dotLevel), float(0.3 + 0.7 * m_dotLevel));
        QRadialGradient glow(dotCentre, 10);
        glow.setColorAt(0, QColor(255, 82, 82, int(120 * m_dotLevel)));
        glow.setColorAt(1, QColor(255, 82, 82, 0));
        painter.setBrush(glow);
        painter.drawEllipse(dotCentre, 10, 10);
    }
    // Set after the glow, which used the brush for its gradient.
    painter.setBrush(dot);
    painter.drawEllipse(dotCentre, 5, 5);

    struct Face {
        Control control;
        QString icon;
        bool red;
    };
    const Face faces[] = {
        {Control::toggle, m_state.isListening ? QStringLiteral("pause") : QStringLiteral("mic"), m_state.isListening},
        {Control::restore, QStringLiteral("open_in_new"), false},
        {Control::close, QStringLiteral("close"), true},
    };
    for (const Face &face : faces) {
        const QRectF rect = controlRect(face.control);
        painter.setPen(Qt::NoPen);
        painter.setBrush(face.red ? QColor(255, 82, 82, 56) : QColor(255, 255, 255, 28));
        painter.drawEllipse(rect);
        const int iconSize = 18;
        // Rendered at the window's ratio times the content scale, so the icon has enough pixels
        // when the painter enlarges it; the whole pixmap is then fitted into 18 units around the
        // button's centre.
        const QPixmap icon = materialIconPixmap(face.icon, face.red ? listeningRed : QColor(255, 255, 255, 230),
                                                iconSize, devicePixelRatioF() * contentScale());
        painter.drawPixmap(
            QRectF(rect.center().x() - iconSize / 2.0, rect.center().y() - iconSize / 2.0, iconSize, iconSize), icon,
            QRectF(QPointF(0, 0), icon.size()));
    }
}
