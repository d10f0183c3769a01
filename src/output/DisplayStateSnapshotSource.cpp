#include "output/DisplayStateSnapshotSource.h"

OutputSnapshotSource OutputSnapshotSourceBuilder::build(const PrompterDisplayState &state)
{
    OutputSnapshotSource source;
    source.displayText = state.text;
    source.isListening = state.isListening;
    source.highlightsActivated = state.highlightsActivated;
    source.focus = state.focus;
    source.speechLanguage = state.speechLanguage;
    source.fontSize = state.fontSize;
    source.lineHeight = state.lineHeight;
    source.textMirrorMode = state.textMirrorMode;
    source.layout = state.layoutSpec;
    if (state.content)
        source.preparedParagraphBreaks = state.content->paragraphBreaks;
    if (state.lineSpacing) {
        // One entry per non-blank line, that is per paragraph, in order. The same list (shared,
        // so compared by its data first) gives the same map.
        if (state.lineSpacing->lines != m_lines) {
            m_lines = state.lineSpacing->lines;
            m_blankLines.clear();
            for (const LineSpacing &line : m_lines)
                m_blankLines.insert(line.lineOrdinal, line.blankLinesBefore);
        }
        source.paragraphBlankLines = m_blankLines;
    }
    return source;
}
