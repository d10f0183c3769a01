#pragma once
// Prices every pairing the alignment search may ask of a pack over one window: each unit's
// skip, each reading token against each heard token, each heard token's insertion.
#include "language/AlignmentLanguagePack.h"

#include <QList>

inline double priceWindow(const AlignmentLanguagePack &pack, const QList<ScriptUnit> &window,
                          const QList<AlignmentToken> &heard)
{
    double total = 0.0;
    for (const ScriptUnit &unit : window) {
        total += pack.skipCost(unit);
        for (const Reading &reading : unit.alternatives) {
            for (const ReadingToken &token : reading) {
                for (const AlignmentToken &h : heard)
                    total += pack.substitutionCost(token, h);
            }
        }
    }
    for (const AlignmentToken &h : heard)
        total += pack.insertionCost(h);
    return total;
}
