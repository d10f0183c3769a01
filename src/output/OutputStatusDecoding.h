#pragma once
// The main window's reading of what the host reports: status maps, the display list and the
// stored output status; and the ids of output commands.
#include "output/PrompterOutputRecords.h"

// True for the map the host's requestSnapshot call stands for ({"requestSnapshot": true}).
bool isSnapshotRequestStatus(const QVariantMap &map);
// The next status from the current one and a status map.
PrompterOutputStatus decodeOutputStatus(const PrompterOutputStatus &current, const QVariantMap &map);
// The listDisplays reply: null gives []; raises SpeechError on anything malformed.
QList<PrompterOutputDisplay> decodeOutputDisplays(const QVariant &reply);
// The getOutputStatus reply: null gives {"mode": "closed", "preferredMode": "floating"}.
QVariantMap decodeOutputStatusReply(const QVariant &reply);
// "<seed>-<counter>" with the seed trimmed; an empty seed raises SpeechError.
QString outputCommandId(const QString &seed, qint64 counter);
