#pragma once
// The alignment actor worker: one thread with a mailbox (core/Worker.h) that rebuilds
// the script, the pack and an engine from its start-up list and then serves the
// actor messages one at a time: session and epoch changes, viewports and
// observations. An observation with a newer observation, epoch or session waiting is
// recorded without a decision ("coalesced"). Every queued request gets one reply once
// a reply port is attached; a full queue answers "overloaded".
//
// Between the worker and its owner travel plain value maps only. Besides the protocol's
// replies the worker sends two notices of its own: the start-up port (once the engine
// is built) and the exit notice (after "close", once the queue is served). An
// exception that escapes the start-up becomes the worker's crash notice (the error
// handler of core Worker).
#include "alignment/CommitThresholds.h"
#include "core/Clock.h"
#include "core/Worker.h"

#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

// Keys of the worker's own notices and of its internal serving tick.
namespace ActorNotice {
inline const QString startupPort = QStringLiteral("_startupPort");
inline const QString exit = QStringLiteral("_exit");
inline const QString queuedWatch = QStringLiteral("_queuedWatch");
} // namespace ActorNotice

// Start-up list: item 0 the client's start-up port, 1 raw text, 2 units, 3 spans, 4 pack,
// 5-8 the commit thresholds, 9 tracking advance cap, 10-13 window sizes, 14 queue
// limit, 15 compute budget, 16 line ranges and 17 speaker-turn ranges (both optional).
struct ActorStartupValues {
    QString rawText;
    // Maps per element, or the shared lists (sharedScriptUnits, sharedStructuralSpans).
    QVariant units;
    QVariant structuralSpans;
    QVariantMap languagePack;
    CommitThresholds thresholds;
    int trackingAdvanceCap = 24;
    int predictLookaheadUnits = 3;
    int backWindowUnits = 32;
    int forwardWindowUnits = 128;
    int reanchorWindowUnits = 256;
    int queueLimit = 256;
    int computeBudgetMicros = 50000;
    QVariantList lineRanges;
    QVariantList speakerTurnRanges;
};

inline const QString actorStartupPortHandle = QStringLiteral("alignmentActorStartupPort");

QVariantList buildActorStartupList(const ActorStartupValues &values);

// Test and tool hooks; the defaults are what the app runs.
struct ActorWorkerOptions {
    // The clock of the decision budgets; the worker makes it report an exhausted budget
    // once the worker is shutting down, so a running decision ends at its next checkpoint.
    const Clock *budgetClock = nullptr;
    // Called on the worker thread right before each decision.
    std::function<void()> beforeDecision;
};

// Creates the worker thread and hands it the start-up list. Replies and notices go to
// the returned worker's reply handler, an escaped start-up failure to its error handler:
// install both right after creating it (they are delivered through the owner's event loop).
std::unique_ptr<Worker> spawnAlignmentActorWorker(const QVariantList &startupList,
                                                  const ActorWorkerOptions &options = {});
