/*
 * Prints both phases as numbers for debug output, leaving the caller's stream formatting
 * unchanged.
 */
#include "recording/CameraPipState.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const CameraPipState &state)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CameraPipState(phase " << int(state.phase) << ", speechPhase " << int(state.speechPhase) << ")";
    return debug;
}
