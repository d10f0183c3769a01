#pragma once
// The receiving side of snapshots and deltas: strict decoding with the protocol's messages (the
// first failure ends decoding and raises PrompterOutputResyncRequired), break normalisation, and
// applying a delta to the accepted frame.
#include "output/PrompterOutputRecords.h"

PrompterOutputSnapshot decodeOutputSnapshot(const QVariant &arguments);
PrompterOutputDelta decodeOutputDelta(const QVariant &arguments);
// Sorted, clamped to [previous, textLength], kept only when rising: strictly increasing in (0, length].
QList<qint64> normaliseParagraphBreaks(QList<qint64> breaks, qint64 textLength);
// The frame unchanged when it is at least as new as the delta; raises on a foreign session.
PrompterOutputFrameState applyOutputDelta(const PrompterOutputFrameState &frame, const PrompterOutputDelta &delta);

enum class OutputDeltaOutcome { apply, ignore, requestSnapshot };
// apply: same session, sequence at most one above the frame; ignore: not newer than the frame;
// requestSnapshot: no frame, another session, or a gap.
OutputDeltaOutcome classifyOutputDelta(const std::optional<PrompterOutputFrameState> &frame,
                                       const PrompterOutputDelta &delta);
