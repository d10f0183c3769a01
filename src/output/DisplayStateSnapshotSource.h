#pragma once
// What the snapshot writer reads of the prompter's display state: the display text, the reading
// positions, the flags, the text metrics, the prepared script's paragraph breaks and the blank
// lines before each paragraph, and the layout.
#include "output/OutputSnapshotWriter.h"
#include "teleprompter/PrompterDisplayState.h"

OutputSnapshotSource outputSnapshotSource(const PrompterDisplayState &state);
