#include "output/DisplayStateSnapshotSource.h"

OutputSnapshotSource outputSnapshotSource(const PrompterDisplayState &state)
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
        // One entry per non-blank line, that is per paragraph, in order.
        QMap<int, int> blankLines;
        for (const LineSpacing &line : state.lineSpacing->lines)
            blankLines.insert(line.lineOrdinal, line.blankLinesBefore);
        source.paragraphBlankLines = blankLines;
    }
    return source;
}
