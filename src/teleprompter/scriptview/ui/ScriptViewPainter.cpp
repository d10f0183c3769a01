/*
 * Paints one frame of the script view from the model's state, back to front: background, visible
 * text, progress marker, highlighted text and scrollbar thumb. Highlight geometry and paragraph
 * tops are in column coordinates, which start at the top of the text and do not move with
 * scrolling; the top padding and scroll offset are added only when something is placed in the
 * view. The highlight text is rendered to an image by renderPredictedText() and kept in
 * m_predictedText, and each frame masks a copy of it with the current shape.
 */
#include "teleprompter/scriptview/ui/ScriptViewPainter.h"

#include "core/ui/AppTheme.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"
#include "teleprompter/layout/GlyphPainting.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// The visible paragraphs: [first, last).
std::pair<int, int> visibleParagraphs(const ScriptViewModel &model, double top, double bottom)
{
    const ScriptParagraphLayouts &layouts = model.paragraphs();
    // The column's top in the view: with padding 400 and offset 1000 it is -600, so the view's top
    // edge lies at 600 in the column. An empty result has first equal to last.
    const double textTop = model.geometry().paddingTop - model.scrollOffset();
    int first = layouts.firstParagraphReaching(top - textTop);
    int last = first;
    while (last < layouts.count() && textTop + layouts.top(last) < bottom)
        ++last;
    return {first, last};
}
} // namespace

void ScriptViewPainter::paint(QPainter &painter, const ScriptViewModel &model)
{
    const QSizeF size = model.viewportSize();
    const QRectF bounds(QPointF(0, 0), size);
    painter.save();
    painter.setClipRect(bounds);
    if (!model.inputs().transparentBackground)
        painter.fillRect(bounds, Qt::black);
    if (!model.hasText()) {
        QFont font = painter.font();
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 179));
        painter.drawText(bounds, Qt::AlignCenter, QCoreApplication::translate("DynamicTextView", "No text content"));
        painter.restore();
        return;
    }
    paintBaseLayer(painter, model);
    if (model.inputs().progressMarkerShown)
        m_marker.paint(painter, model.progressMarker(), QPointF(ProgressMarker::leftOffset, 0), size.height(),
                       model.nowMicros());
    paintHighlightLayer(painter, model);
    if (model.isScrollbarVisible()) {
        const QRectF thumb = scrollbarThumbRect(model);
        if (!thumb.isEmpty()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 102));
            painter.drawRoundedRect(thumb, thumbWidth / 2, thumbWidth / 2);
        }
    }
    painter.restore();
}

QRectF ScriptViewPainter::scrollbarThumbRect(const ScriptViewModel &model)
{
    const double height = model.viewportSize().height();
    const double maxExtent = model.maxScrollExtent();
    if (maxExtent <= 0 || height <= 0)
        return {};
    const double total = maxExtent + height;
    // With height 800 and extent 2400 the thumb is 800 * 800 / 3200 = 200 long. In a very long
    // script the 32 pixel minimum keeps it large enough to grab.
    const double length = std::max(32.0, height * height / total);
    // The thumb moves over the height less its own length, so it ends flush with the bottom. The
    // clamp keeps it in the view when the offset lies outside the scroll range.
    const double top = (height - length) * std::clamp(model.scrollOffset() / maxExtent, 0.0, 1.0);
    return QRectF(model.viewportSize().width() - thumbWidth - thumbMargin, top, thumbWidth, length);
}

void ScriptViewPainter::paintBaseLayer(QPainter &painter, const ScriptViewModel &model)
{
    const ScriptParagraphLayouts &layouts = model.paragraphs();
    const QList<ParagraphRecord> &records = model.paragraphRecords();
    const auto [first, last] = visibleParagraphs(model, 0, model.viewportSize().height());
    const double textTop = model.geometry().paddingTop - model.scrollOffset();
    // Layouts and records share an index; the second bound keeps a layout without a record from
    // being read.
    for (int i = first; i < last && i < records.size(); ++i) {
        const ParagraphRecord &record = records[i];
        const QPointF origin(model.geometry().textBlockLeft, textTop + layouts.top(i));
        const StyledParagraph base = toBaseLayerSpan(
            StyledParagraph{record.start, record.end, sliceSpans(model.spans(), record.start, record.end)});
        for (const StyledSpan &span : base.spans) {
            const QColor color = span.style.color.isValid() ? span.style.color : unreadTextColor();
            // Spans count characters from the script's start, layouts from the paragraph's: in a
            // paragraph starting at 500, a span from 520 to 530 is drawn as start 20, length 10.
            drawGlyphRuns(painter, layouts.layoutAt(i), origin, span.start - record.start, span.length(), color);
        }
    }
}

void ScriptViewPainter::paintHighlightLayer(QPainter &painter, const ScriptViewModel &model)
{
    const HighlightGeometry &shown = model.shownGeometry();
    const HighlightGeometry &next = model.nextGeometry();
    if (!isHighlightVisible(shown) && !isHighlightVisible(next))
        return;
    const double value = model.morphValue();
    // Only a value strictly between 0 and 1 blends two shapes. At either end the clipper gets the
    // next rectangles on both sides with progress 1, which gives the next shape alone.
    const double progress = value > 0 && value < 1 ? highlightEase(value) : 1.0;
    const HighlightClipper clipper{value > 0 && value < 1 ? shown.rects : next.rects, next.rects, progress};
    const QPainterPath clip = buildHighlightClipPath(clipper);
    if (clip.isEmpty())
        return;
    // The text image covers both geometries, so a morph between them needs no new image.
    QRectF region = clip.boundingRect();
    for (const HighlightGeometry *g : {&shown, &next}) {
        if (const auto b = highlightBounds(*g))
            region = region.united(*b);
    }
    // Rounded outward to whole pixels with room for shadows, more of it below: a left edge of 10.3
    // becomes 6 and a bottom of 50.2 becomes 57. Whole numbers also make the image size and the
    // draw position exact.
    region = QRectF(QPointF(std::floor(region.left()) - 4, std::floor(region.top()) - 4),
                    QPointF(std::ceil(region.right()) + 4, std::ceil(region.bottom()) + 6));
    renderPredictedText(model, region);
    // DestinationIn only touches what the source covers, so the mask is an image of the region.
    QImage mask(m_predictedText.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the mask is read as a source image.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.fillPath(clip.translated(-region.topLeft()), Qt::black);
    }
    // Masking erases what lies outside the shape, so it works on a copy; the stored text is needed
    // whole for the next frame of a morph.
    QImage masked = m_predictedText.copy();
    {
        QPainter maskedPainter(&masked);
        maskedPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        maskedPainter.drawImage(0, 0, mask);
    }
    // The scroll offset enters only here, which is why scrolling alone needs no new text image.
    const QPointF columnOrigin(model.geometry().textBlockLeft, model.geometry().paddingTop - model.scrollOffset());
    painter.drawImage(columnOrigin + region.topLeft(), masked);
}

void ScriptViewPainter::renderPredictedText(const ScriptViewModel &model, const QRectF &region)
{
    const QString key = QStringLiteral("%1|%2,%3,%4,%5")
                            .arg(model.layoutKey())
                            .arg(region.left())
                            .arg(region.top())
                            .arg(region.width())
                            .arg(region.height());
    // The key joins the layout with the region's position and size, so an unchanged one means the
    // stored image still fits.
    if (key == m_predictedKey && !m_predictedText.isNull())
        return;
    m_predictedKey = key;
    // At least one pixel each way, since an image of zero size is null and cannot be painted on.
    const QSize size(std::max(1, int(region.width())), std::max(1, int(region.height())));
    m_predictedText = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_predictedText.fill(Qt::transparent);
    QImage soft(size, QImage::Format_ARGB32_Premultiplied);
    soft.fill(Qt::transparent);

    const ScriptParagraphLayouts &layouts = model.paragraphs();
    const QList<TextShadow> &shadows = predictedTextShadows();
    // Calls draw for every line inside the region, with its layout and origin in the image.
    auto forEachLine = [&](const std::function<void(const QTextLayout &, const QPointF &, const QTextLine &)> &draw) {
        for (int i = layouts.firstParagraphReaching(region.top());
             i < layouts.count() && layouts.top(i) < region.bottom(); ++i) {
            const QTextLayout &layout = layouts.layoutAt(i);
            // Negative when the paragraph starts above the region: a top of 300 in a region from
            // 340 gives -40, and the image edge cuts off the rest.
            const QPointF origin = QPointF(0, layouts.top(i)) - region.topLeft();
            for (int l = 0; l < layout.lineCount(); ++l) {
                const QTextLine line = layout.lineAt(l);
                const double lineTop = layouts.top(i) + line.y();
                // Skips the lines of a long paragraph that lie wholly above or below the region; a
                // line just touching an edge is still drawn.
                if (lineTop + line.height() >= region.top() && lineTop <= region.bottom())
                    draw(layout, origin, line);
            }
        }
    };
    // The soft shadow: drawn opaque, blurred, then laid under the text at its own alpha.
    for (const TextShadow &shadow : shadows) {
        if (shadow.blurRadius <= 0)
            continue;
        {
            QPainter blurred(&soft);
            forEachLine([&](const QTextLayout &layout, const QPointF &origin, const QTextLine &line) {
                // The shadow's alpha is left out here and applied once to the finished blur, so
                // overlapping glyphs do not add up to a darker patch.
                drawGlyphRuns(blurred, layout, origin + shadow.offset, line.textStart(), line.textLength(),
                              QColor(shadow.color.red(), shadow.color.green(), shadow.color.blue()));
            });
        }
        // The painter on this image has ended with its scope, so the blur can work on the pixels
        // directly.
        blurAlpha(soft, shadow.blurRadius);
        QPainter text(&m_predictedText);
        text.setOpacity(shadow.color.alphaF());
        text.drawImage(0, 0, soft);
        // Only the first blurred shadow is drawn. Leaving the loop also ends the painter on
        // m_predictedText, and an image takes just one painter at a time.
        break;
    }
    QPainter text(&m_predictedText);
    forEachLine([&](const QTextLayout &layout, const QPointF &origin, const QTextLine &line) {
        // Shadows without blur go down at their own alpha just before the line's text, over the
        // soft shadow already there.
        for (const TextShadow &shadow : shadows) {
            if (shadow.blurRadius <= 0)
                drawGlyphRuns(text, layout, origin + shadow.offset, line.textStart(), line.textLength(), shadow.color);
        }
        drawGlyphRuns(text, layout, origin, line.textStart(), line.textLength(), predictedTextColor());
    });
}
