#pragma once
// Draws a script view's state: background, the base layer of the visible paragraphs, the
// highlight layer clipped to its rounded rectangles, the progress marker and the scrollbar
// thumb, in the view's unmirrored coordinates (the caller sets the mirror on the painter).
//
// The highlight layer is the same layouts drawn again in the predicted style into a transparent
// image of the highlight's bounds, masked with an anti-aliased fill of the rounded rectangles
// (raster clip paths are not anti-aliased). The image of the text is kept while only the morph
// progress or the scroll offset moves.
#include "teleprompter/scriptview/ui/ProgressMarkerPainter.h"

#include <QImage>
#include <QPainter>
#include <QString>

class ScriptViewModel;

class ScriptViewPainter
{
public:
    void paint(QPainter &painter, const ScriptViewModel &model);
    // The thumb in view coordinates; empty when there is nothing to scroll.
    static QRectF scrollbarThumbRect(const ScriptViewModel &model);
    static constexpr double thumbWidth = 6;
    static constexpr double thumbMargin = 4;

private:
    void paintBaseLayer(QPainter &painter, const ScriptViewModel &model);
    void paintHighlightLayer(QPainter &painter, const ScriptViewModel &model);
    void renderPredictedText(const ScriptViewModel &model, const QRectF &region);

    ProgressMarkerPainter m_marker;
    QImage m_predictedText;
    QString m_predictedKey;
};
