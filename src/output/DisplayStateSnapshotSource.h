#pragma once
// What the snapshot writer reads of the prompter's display state: the display text, the reading
// positions, the flags, the text metrics, the prepared script's paragraph breaks and the blank
// lines before each paragraph, and the layout.
#include "output/OutputSnapshotWriter.h"
#include "teleprompter/session/PrompterDisplayState.h"

class OutputSnapshotSourceBuilder
{
public:
    // Keeps the blank lines per paragraph of the last script: most display states differ only in
    // the reading position, and a long script has thousands of paragraphs.
    OutputSnapshotSource build(const PrompterDisplayState &state);

private:
    QList<LineSpacing> m_lines;
    QMap<int, int> m_blankLines;
};
