#pragma once
// The script view's text as laid out for the view: a pass lays out the prepared script for the
// view's size, text style and settings (what shows at once, the paragraphs out of view a slice
// at a time after the frame), keeps the line at the top of the reading area across a relayout,
// and sets the scroll extent. The rest of the view asks it where text is: a paragraph's box, the
// reading Y of a character, the character under a point, the characters the reading area shows.
// All coordinates are the view's own, unmirrored.
//
//   ScriptViewLayout layout(position, timers, cache, diagnostics, [w] { w->update(); });
//   layout.setViewportSize({1000, 800});
//   layout.layOut({content, style, chromeVisible, spec, spans}, anchor);
//   layout.charScrollOffset(anchor);   // where the follow scroll puts the reading line
#include "core/Timers.h"
#include "teleprompter/follow/ViewportCharRange.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/layout/PrompterLayoutGeometry.h"
#include "teleprompter/layout/ScriptParagraphLayouts.h"
#include "teleprompter/layout/ScriptParagraphs.h"
#include "teleprompter/scriptview/ScriptScrollPosition.h"
#include "teleprompter/scriptview/ScriptViewDiagnostics.h"
#include "teleprompter/scroll/ScriptTextLayoutCache.h"

#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

// What one layout pass worked with.
struct ScriptLayoutSnapshot {
    ScriptContent content;
    HighlightedText rootSpan;
    QSizeF size;
    QString layoutKey;
    double paddingTop = 0;
    QList<ParagraphRecord> records;
};

class ScriptViewLayout
{
public:
    // The paragraphs out of view are laid out after the frame in slices of about this many
    // characters, each a turn of the event loop.
    static constexpr qint64 layoutSliceCharacters = 16'000;

    struct Pass {
        ScriptContent content;
        PrompterTextStyle style;
        bool chromeVisible = true;
        PrompterLayoutSpec spec;
        QList<StyledSpan> spans;
    };

    // The position and the diagnostics outlive this layout (the script view owns all three);
    // repaint is called when the last slice has been laid out.
    ScriptViewLayout(ScriptScrollPosition &position, std::shared_ptr<TimerScheduler> timers,
                     std::shared_ptr<ScriptTextLayoutCache> cache, ScriptViewDiagnostics &diagnostics,
                     std::function<void()> repaint);
    ScriptViewLayout(const ScriptViewLayout &) = delete;
    ScriptViewLayout &operator=(const ScriptViewLayout &) = delete;

    void setViewportSize(const QSizeF &size) { m_size = size; }
    QSizeF viewportSize() const { return m_size; }
    // Lays out the pass's script; anchor: the character the reading line follows, whose line is
    // laid out with a view's height below it.
    void layOut(const Pass &pass, qint64 anchor);
    // No script: nothing laid out.
    void clear();

    const ScriptContent &content() const { return m_content; }
    const PrompterLayoutSpec &spec() const { return m_spec; }
    const PrompterLayoutGeometry &geometry() const { return m_geometry; }
    const ScriptParagraphLayouts &paragraphs() const { return m_layouts; }
    const QList<ParagraphRecord> &records() const { return m_records; }
    const QList<StyledSpan> &spans() const { return m_spans; }
    const QString &layoutKey() const { return m_layoutKey; }
    const std::optional<ScriptLayoutSnapshot> &snapshot() const { return m_snapshot; }
    const std::shared_ptr<ScriptTextLayoutCache> &cache() const { return m_cache; }

    // A paragraph's box; empty for one not laid out.
    QRectF paragraphRect(int index) const;
    // "dtv_content" (the viewport) or "dtv_paragraph_<i>" (a laid-out paragraph); none for others.
    std::optional<QRectF> boxForKey(const QString &key) const;
    // The reading Y of the anchor below the text's top, from the glyph it ends on.
    std::optional<double> charScrollOffset(qint64 anchor) const;
    // The character under the point in a laid-out paragraph, else in the nearest one.
    std::optional<qint64> hitTestRenderedChar(const QPointF &position) const;
    // The character at the point from the whole text's estimate.
    std::optional<qint64> estimateCharAtPoint(const QPointF &position) const;
    // The characters the reading area shows in the laid-out paragraphs.
    std::optional<ViewportCharRange> measureRenderedViewportRange() const;
    // The same, else estimated from the whole text; none before a pass or without a usable size.
    std::optional<ViewportCharRange> measureViewportRange() const;

private:
    void layOutWhatShows(qint64 anchor);
    void scheduleLayoutSlice();
    void updateScrollExtent();
    double scrollOffset() const { return m_position.pixels(); }

    ScriptScrollPosition &m_position;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<ScriptTextLayoutCache> m_cache;
    ScriptViewDiagnostics &m_diagnostics;
    std::function<void()> m_repaint;

    QSizeF m_size;
    ScriptContent m_content;
    PrompterLayoutSpec m_spec;
    PrompterLayoutGeometry m_geometry;
    QString m_layoutKey;
    QString m_laidOutKey;
    std::optional<ScriptLayoutSnapshot> m_snapshot;
    QList<ParagraphRecord> m_records;
    QList<StyledSpan> m_spans;
    ScriptParagraphLayouts m_layouts;
    std::unique_ptr<Timer> m_layoutSliceTimer;
};
