#pragma once
// The script view's text laid out once per layout key, width and snapshot, for estimates of where
// a character sits when its paragraph's own layout gives nothing, and for hit tests.
#include "core/Clock.h"
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/layout/PrompterTextLayout.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include <QPointF>
#include <QRectF>
#include <memory>
#include <optional>

class ScriptTextLayoutCache
{
public:
    ScriptTextLayoutCache(std::shared_ptr<Clock> clock, std::shared_ptr<ScriptLayoutDiagnostics> diagnostics);

    // Replaced by the view on every build.
    void setSnapshot(const ParagraphLayoutSnapshot &snapshot) { m_snapshot = snapshot; }
    const ParagraphLayoutSnapshot &snapshot() const { return m_snapshot; }

    // No layout yet, or one made for another key, width or snapshot.
    bool needsScriptTextLayout(const QString &layoutKey, double width) const;
    void layoutScriptText(const HighlightedText &root, const QString &layoutKey, double width);
    bool hasLayout() const { return m_layout.has_value(); }
    const PrompterTextLayout *textLayout() const { return m_layout ? &*m_layout : nullptr; }

    // The character nearest the point of the text (x clamped to 0..width, y to 0 or more),
    // within 0..textLength; 0 without a layout.
    qint64 charIndexAtOffset(const HighlightedText &root, const QString &layoutKey, const QPointF &point,
                             qint64 textLength, double width);
    qint64 charIndexAtY(const HighlightedText &root, const QString &layoutKey, double y, qint64 textLength,
                        double width);
    // The last tight box of the character before index (a surrogate pair whole).
    std::optional<QRectF> lastBoxBeforeChar(qint64 index) const;
    // The reading Y of the anchor below the text's top; 0 when anything fails.
    double estimateReadingY(const HighlightedText &root, const QString &layoutKey, qint64 anchor,
                            double textBlockWidth);

    void clear();

private:
    void reportLayoutDiagnostics();

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<ScriptLayoutDiagnostics> m_diagnostics;
    ParagraphLayoutSnapshot m_snapshot;
    std::optional<PrompterTextLayout> m_layout;
    double m_laidOutWidth = 0;
    QString m_laidOutKey;
    std::optional<ParagraphLayoutSnapshot> m_laidOutSnapshot;
};
