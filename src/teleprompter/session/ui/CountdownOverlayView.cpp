/*
 * Paints the whole overlay by hand in one widget: scrim, panel, number with its shadow, caption
 * and Cancel line. A change of the number restarts a tween whose value scales the number, and the
 * tween asks for a repaint as it moves. The geometry is worked out afresh from the fonts and the
 * widget's size in column(), which painting and the text rectangles share. The blurred shadow is
 * the one costly part, so it is kept until the number changes.
 */
#include "teleprompter/session/ui/CountdownOverlayView.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// The overshooting ease of the pop.
const QEasingCurve popCurve = cubicBezierCurve(0.175, 0.885, 0.32, 1.275);
// Also sets the blur radius, 18 / 3 = 6, and the margin around the shadow image, 3 * 18 = 54
// pixels.
constexpr int shadowBlur = 18;
constexpr int shadowOffset = 4;

// Centres by the outline's bounding box and not by the font's advance or line height, so a narrow
// digit such as 1 still sits in the middle. With the centre at the origin, scaling makes the
// number grow from its middle.
QPainterPath numberPath(const QString &digits, const QFont &font)
{
    QPainterPath path;
    path.addText(0, 0, font, digits);
    const QRectF box = path.boundingRect();
    // Centred on the origin.
    return path.translated(-box.center());
}

// A box blur run three times approximates the Gaussian of the shadow; alpha only.
void blurAlpha(QImage &image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    // Results wait here until the row or column is finished, because the running sum still needs
    // the unblurred pixels. One buffer serves both directions, hence the larger of the two sizes.
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            // Starts with the window around pixel 0, 2 * radius + 1 pixels wide; positions outside
            // the image repeat the edge pixel.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                line[x] = sum / (2 * radius + 1);
                // Slides the window by one pixel, so the cost does not depend on the radius. With
                // radius 6 at x = 10 it adds pixel 17 and drops pixel 4, leaving 5 to 17, the
                // window of x = 11.
                sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
            for (int x = 0; x < w; ++x)
                row[x] = uchar(line[x]);
        }
        // The same along each column, working on the rows already blurred; the two directions
        // together make a square blur.
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += image.scanLine(std::clamp(y, 0, h - 1))[x];
            for (int y = 0; y < h; ++y) {
                line[y] = sum / (2 * radius + 1);
                sum += image.scanLine(std::min(y + radius + 1, h - 1))[x] - image.scanLine(std::max(y - radius, 0))[x];
            }
            for (int y = 0; y < h; ++y)
                image.scanLine(y)[x] = uchar(line[y]);
        }
    }
}
} // namespace

CountdownOverlayView::CountdownOverlayView(FrameScheduler &frames, int remainingSeconds, std::function<void()> onCancel,
                                           QWidget *parent)
    : QWidget(parent), m_pop(frames, 0, popMicros, popCurve, [this] { update(); }), m_seconds(remainingSeconds),
      m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("prompter-countdown"));
    setCursor(Qt::PointingHandCursor);
    // Scales the first number from 0 to full size, as setRemainingSeconds does for the later ones.
    m_pop.restart(0, 1);
}

void CountdownOverlayView::setRemainingSeconds(int seconds)
{
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    m_pop.restart(0, 1);
    update();
}

QString CountdownOverlayView::captionText() const
{
    return QCoreApplication::translate("CountdownOverlayView", "Starting in %1 s").arg(m_seconds);
}

QString CountdownOverlayView::cancelText() const
{
    return QCoreApplication::translate("TeleprompterScreen", "Cancel");
}

QFont CountdownOverlayView::numberFont()
{
    QFont font(QStringLiteral("Quicksand"));
    font.setFamilies({QStringLiteral("Quicksand"), QStringLiteral("sans-serif")});
    font.setPixelSize(numberPixelSize);
    // Quicksand has no 800; its Bold is the heaviest.
    font.setWeight(QFontDatabase::hasFamily(QStringLiteral("Quicksand")) ? QFont::Bold : QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// Painting happens on each step of the pop, so the image is built once per number and reused. It
// is drawn at full size and scaled by the painter along with the number.
const QImage &CountdownOverlayView::numberShadow()
{
    if (m_shadowFor == m_seconds)
        return m_shadow;
    const QPainterPath path = numberPath(QString::number(m_seconds), numberFont());
    // The outline has its centre at the origin, so the box has negative coordinates. The 54 pixel
    // margin leaves room for the blur, which reaches 3 passes * 6 = 18 pixels, so its edge is not
    // cut off.
    const QRectF box = path.boundingRect().adjusted(-3 * shadowBlur, -3 * shadowBlur, 3 * shadowBlur, 3 * shadowBlur);
    QImage alpha(box.size().toSize(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-box.topLeft());
        painter.fillPath(path, QColor(0, 0, 0, 255));
    }
    blurAlpha(alpha, shadowBlur / 3);
    m_shadow = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    {
        QPainter painter(&m_shadow);
        // The image is filled evenly, then DestinationIn keeps the fill only as far as the blurred
        // mask covers it. Where the mask is 128, the alpha becomes about 115 * 128 / 255 = 58.
        painter.fillRect(m_shadow.rect(), QColor(0, 0, 0, 115)); // black at 45 %
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    // Records where the image's corner lies relative to the number's centre; paintEvent needs it
    // to put the shadow under the number.
    m_shadow.setOffset(box.topLeft().toPoint());
    m_shadowFor = m_seconds;
    return m_shadow;
}

QFont CountdownOverlayView::captionFont() const
{
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return f;
}

QFont CountdownOverlayView::cancelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setUnderline(true);
    return f;
}

CountdownOverlayView::Column CountdownOverlayView::column() const
{
    const int numberHeight = numberPixelSize; // line height 1.0
    const int captionHeight = QFontMetrics(captionFont()).height();
    const int cancelHeight = QFontMetrics(cancelFont()).height();
    const int columnHeight = numberHeight + 18 + captionHeight + 32 + cancelHeight;
    const double top = (height() - columnHeight) / 2.0;
    Column c;
    c.numberCentre = QPointF(width() / 2.0, top + numberHeight / 2.0);
    const double captionTop = top + numberHeight + 18;
    c.caption = QRectF(0, captionTop, width(), captionHeight);
    c.cancel = QRectF(0, captionTop + captionHeight + 32, width(), cancelHeight);
    // The scrim alone leaves the script's lines bright enough to fight the caption and Cancel: a
    // dark panel behind the column keeps every line of it readable.
    const int columnWidth = std::max({QFontMetrics(numberFont()).horizontalAdvance(QString::number(m_seconds)),
                                      QFontMetrics(captionFont()).horizontalAdvance(captionText()),
                                      QFontMetrics(cancelFont()).horizontalAdvance(cancelText())});
    // The padding counts on both sides, so a column 255 pixels high gets a panel of 311. The panel
    // is held to the widget's size, so its rounded corners stay visible in a small window.
    const QSizeF panel(std::min<double>(width(), columnWidth + 2 * panelPadding),
                       std::min<double>(height(), columnHeight + 2 * panelPadding));
    c.panel = QRectF(QPointF((width() - panel.width()) / 2.0, (height() - panel.height()) / 2.0), panel);
    return c;
}

// The row in column() spans the full width; this narrows it to the words, centred as paintEvent
// draws them.
QRectF CountdownOverlayView::cancelTextRect() const
{
    const Column c = column();
    const double textWidth = QFontMetricsF(cancelFont()).horizontalAdvance(cancelText());
    return QRectF(c.cancel.center().x() - textWidth / 2, c.cancel.top(), textWidth, c.cancel.height());
}

QRectF CountdownOverlayView::captionTextRect() const
{
    const Column c = column();
    const double textWidth = QFontMetricsF(captionFont()).horizontalAdvance(captionText());
    return QRectF(c.caption.center().x() - textWidth / 2, c.caption.top(), textWidth, c.caption.height());
}

void CountdownOverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 140)); // black at 55 %
    const Column c = column();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 217)); // black at 85 %
    painter.drawRoundedRect(c.panel, 24, 24);

    painter.save();
    // The translation has to come before the scaling, so that the number grows around its own
    // centre and not around the widget's corner.
    painter.translate(c.numberCentre);
    const double scale = m_pop.value();
    painter.scale(scale, scale);
    const QImage &shadow = numberShadow();
    // Drawn before the digits so that it lies beneath them. The offset is inside the scaled
    // coordinates and grows with the number.
    painter.drawImage(QPointF(shadow.offset()) + QPointF(0, shadowOffset), shadow);
    painter.fillPath(numberPath(QString::number(m_seconds), numberFont()), Qt::white);
    painter.restore();

    painter.setFont(captionFont());
    painter.setPen(QColor(255, 255, 255, 191));
    painter.drawText(c.caption, Qt::AlignCenter, captionText());
    painter.setFont(cancelFont());
    painter.setPen(QColor(255, 255, 255, 128));
    painter.drawText(c.cancel, Qt::AlignCenter, cancelText());
}

// Accepting the press keeps it from being passed on to the parent widget.
void CountdownOverlayView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CountdownOverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A press that is dragged out and released outside cancels nothing. The callback is copied
    // before the call, so it stays valid if it replaces m_onCancel or deletes this view; nothing
    // of the view is used afterwards.
    if (rect().contains(event->position().toPoint()))
        if (const auto cancel = m_onCancel)
            cancel();
}
