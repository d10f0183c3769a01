/*
 * Picks the base width for the buttons shown and scales it to the row.
 */
#include "recording/RecordingBarScale.h"

#include <QtGlobal>
#include <cmath>

double recordingBarScale(const RecordingBarShape &bar, double rowWidth)
{
    const double base = !bar.hasStartRecordingAction ? recordingBarBaseWidthPrompterOnly
                        : bar.isRecording            ? recordingBarBaseWidthRecording
                                                     : recordingBarBaseWidthWithRecord;
    const double available = rowWidth - recordingBarRowPadding;
    if (!std::isfinite(available) || available >= base)
        return 1.0;
    // With the record button, a row of 200 gives 178 / 200 = 0.89; 150 gives 0.64, held at 0.8.
    return qBound(0.8, available / base, 1.0);
}
