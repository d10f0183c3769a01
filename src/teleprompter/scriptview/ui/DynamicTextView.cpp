/*
 * Feeds Qt's input events to the script view model and paints what the model holds, mirrored.
 * Pointer positions pass through toView() first, so the model and the thumb test work in
 * unmirrored coordinates, while painting and the gutter go through the same mirror transform the
 * other way. The model answers through the repaint requester set in the constructor, which
 * refreshes the gutter and the element value before it queues a paint. A press on the scrollbar
 * thumb fills m_thumbGrab, and until the release the mouse moves drag the thumb instead of
 * reaching the model's pointer gestures.
 */
#include "teleprompter/scriptview/ui/DynamicTextView.h"

#include "core/ui/ElementKeys.h"
#include "teleprompter/layout/MirrorTransform.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Qt's angle delta is in eighths of a degree; a notch (15 degrees) scrolls about three lines.
constexpr double pixelsPerNotch = 100;
} // namespace

DynamicTextView::DynamicTextView(ProviderContainer &container, const ScriptViewInputs &inputs, QWidget *parent)
    : QWidget(parent), m_model(std::make_unique<ScriptViewModel>(container, inputs))
{
    setObjectName(QStringLiteral("prompter-script-view"));
    // Qt does not clear the background under an opaque widget; the painter fills the whole
    // viewport black when the background is not transparent.
    setAttribute(Qt::WA_OpaquePaintEvent, !inputs.transparentBackground);
    setMouseTracking(false);
    m_gutter = new QWidget(this);
    m_gutter->setObjectName(ProgressMarker::objectName);
    // The gutter is a plain child that draws nothing, since paintEvent() draws the segments. It
    // lies over the text view, so it must let presses fall through to it.
    m_gutter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_model->setRepaintRequester([this] {
        syncGutter();
        syncElementValue();
        update();
    });
    m_model->setViewportSize(size());
    syncElementValue();
}

DynamicTextView::~DynamicTextView() = default;

QPointF DynamicTextView::toWidget(const QPointF &viewPoint) const
{
    return mirrorTransform(m_model->inputs().mirrorMode, size()).map(viewPoint);
}

QPointF DynamicTextView::toView(const QPointF &widgetPoint) const
{
    // The flip is its own inverse.
    return mirrorTransform(m_model->inputs().mirrorMode, size()).map(widgetPoint);
}

QRectF DynamicTextView::progressSegmentRect(int index) const
{
    const ProgressMarker &marker = m_model->progressMarker();
    if (index < 0 || index >= marker.segmentCount())
        return {};
    // Same origin, height and clock as the painter uses, so the result follows a segment while it
    // eases.
    const QRectF rect =
        marker.segment(index, QPointF(ProgressMarker::leftOffset, 0), height(), m_model->nowMicros()).rect;
    return mirrorTransform(m_model->inputs().mirrorMode, size()).mapRect(rect);
}

void DynamicTextView::syncGutter()
{
    const bool shown = m_model->inputs().progressMarkerShown && m_model->progressMarker().segmentCount() > 0;
    m_gutter->setVisible(shown);
    if (!shown)
        return;
    const QRectF column(ProgressMarker::leftOffset, 0, ProgressMarker::columnWidth, height());
    m_gutter->setGeometry(mirrorTransform(m_model->inputs().mirrorMode, size()).mapRect(column).toRect());
    m_gutter->setAccessibleName(m_model->progressMarker().accessibleLabel());
}

void DynamicTextView::syncElementValue()
{
    const VisualFocusState &focus = m_model->renderedFocus();
    const std::optional<ViewportCharRange> shown = m_model->measureViewportRange();
    // With no measurable range the first character counts as 0. The members start as empty and -1,
    // so the first call always writes the property.
    const qint64 topChar = shown ? shown->startCharIndex : 0;
    // The repaint requester comes here on every request; setting a property sends an event, so
    // unchanged values are dropped.
    if (m_shownFocus == focus && m_shownTopChar == topChar)
        return;
    m_shownFocus = focus;
    m_shownTopChar = topChar;
    setProperty(elementValueProperty, QVariantMap{{QStringLiteral("confirmedEnd"), focus.lockedCharIndex},
                                                  {QStringLiteral("readingEnd"), focus.partialEndIndex},
                                                  {QStringLiteral("predictedEnd"), focus.predictedCharIndex},
                                                  {QStringLiteral("totalChars"), focus.totalChars},
                                                  {QStringLiteral("firstShownChar"), topChar}});
}

void DynamicTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setTransform(mirrorTransform(m_model->inputs().mirrorMode, size()));
    m_painter.paint(painter, *m_model);
}

void DynamicTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model->setViewportSize(size());
    syncGutter();
}

void DynamicTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = toView(event->position());
    const QRectF thumb = ScriptViewPainter::scrollbarThumbRect(*m_model);
    // The grab area is 6 pixels wider than the thumb on both sides: in a view 1000 wide the thumb
    // spans 990 to 996 and takes presses from 984 to 1002.
    if (m_model->isScrollbarVisible() && !thumb.isEmpty() && thumb.adjusted(-6, 0, 6, 0).contains(at)) {
        // Where in the thumb the press fell; moves subtract it, so the thumb does not jump to put
        // its top under the pointer.
        m_thumbGrab = at.y() - thumb.top();
        event->accept();
        return;
    }
    m_model->onPointerDown(at);
    event->accept();
}

void DynamicTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = toView(event->position());
    if (m_thumbGrab) {
        const QRectF thumb = ScriptViewPainter::scrollbarThumbRect(*m_model);
        const double travel = height() - thumb.height();
        // The inverse of scrollbarThumbRect(): with height 800 and thumb length 200 the travel is
        // 600, so a thumb top at 150 gives a quarter of the scroll extent. A thumb as tall as the
        // view has no travel to divide by.
        if (travel > 0) {
            const double fraction = std::clamp((at.y() - *m_thumbGrab) / travel, 0.0, 1.0);
            m_model->onThumbDrag(fraction * m_model->maxScrollExtent(), false);
        }
        return;
    }
    m_model->onPointerMove(at);
}

void DynamicTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_thumbGrab) {
        m_thumbGrab.reset();
        m_model->onThumbDrag(m_model->scrollOffset(), true);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_model->onPointerUp()) {
        emit tapped();
        event->ignore(); // passed on: the screen may toggle its controls
        return;
    }
    event->accept();
}

void DynamicTextView::wheelEvent(QWheelEvent *event)
{
    // Toward the script's end in every mirror mode.
    double delta = 0;
    // A pixel delta is used as it is when the device sends one. Otherwise an angle of -120, one
    // notch toward the user, becomes +100 pixels.
    if (!event->pixelDelta().isNull())
        delta = -event->pixelDelta().y();
    else
        delta = -event->angleDelta().y() / 120.0 * pixelsPerNotch;
    m_model->onWheel(event->phase(), delta, toView(event->position()));
    event->accept();
}

void DynamicTextView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The gutter's accessible name is stored text and must be set again, while the painter
        // looks up its empty-script message on each paint and only needs a repaint.
        syncGutter();
        update();
    }
    QWidget::changeEvent(event);
}
