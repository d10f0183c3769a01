/*
 * Turns stage stamps into durations between stages. recordTraceEvent updates the counters and the
 * newest generation and sequence, drops stale events, then finds the latest predecessor stamped
 * under the same key and hands the gap to recordStageDuration, which pushes it into the ring of
 * that stage pair. Rings are created on first use, so a null entry means the pair has no duration
 * yet. Stages serve as array indices throughout, so the stage count has to match the enum.
 */
#include "teleprompter/follow/FollowLatencyTrace.h"

using Stage = TeleprompterTraceStage;

QString teleprompterTraceStageName(TeleprompterTraceStage stage)
{
    // Indexed by the enum value, so a stage added or moved there needs the same change here;
    // otherwise names shift or the index runs past the end.
    static const char *const names[] = {"audioChunkReceived",
                                        "decodeStarted",
                                        "audioWindowEnd",
                                        "partialEmitted",
                                        "partialPublished",
                                        "partialDrainStarted",
                                        "chineseWorkerRequestSent",
                                        "chineseWorkerResponse",
                                        "matchWorkerRequestSent",
                                        "matchWorkerResponse",
                                        "focusCommitted",
                                        "scrollTarget",
                                        "postFrameAfterScrollDispatch"};
    return QString::fromLatin1(names[int(stage)]);
}

const QList<TeleprompterTraceStage> &traceStagePredecessors(TeleprompterTraceStage stage)
{
    // Built on the first call and kept, so the returned reference stays valid. audioChunkReceived
    // and audioWindowEnd keep empty lists: they can start a duration in recordTraceEvent but not
    // end one.
    static const std::array<QList<Stage>, teleprompterTraceStageCount> table = [] {
        std::array<QList<Stage>, teleprompterTraceStageCount> t;
        t[size_t(Stage::decodeStarted)] = {Stage::audioChunkReceived};
        t[size_t(Stage::partialEmitted)] = {Stage::decodeStarted, Stage::audioWindowEnd};
        t[size_t(Stage::partialPublished)] = {Stage::partialEmitted};
        t[size_t(Stage::partialDrainStarted)] = {Stage::partialPublished};
        t[size_t(Stage::chineseWorkerRequestSent)] = {Stage::partialDrainStarted};
        t[size_t(Stage::chineseWorkerResponse)] = {Stage::chineseWorkerRequestSent};
        t[size_t(Stage::matchWorkerRequestSent)] = {Stage::partialDrainStarted};
        t[size_t(Stage::matchWorkerResponse)] = {Stage::matchWorkerRequestSent};
        t[size_t(Stage::focusCommitted)] = {Stage::partialDrainStarted, Stage::chineseWorkerResponse,
                                            Stage::matchWorkerResponse};
        t[size_t(Stage::scrollTarget)] = {Stage::focusCommitted};
        t[size_t(Stage::postFrameAfterScrollDispatch)] = {Stage::scrollTarget};
        return t;
    }();
    return table[size_t(stage)];
}

QString TraceKey::toString() const
{
    return QStringLiteral("TraceKey(session=%1 seq=%2 gen=%3 winEnd=%4)").arg(session).arg(seq).arg(gen).arg(winEnd);
}

size_t qHash(const TraceKey &key, size_t seed)
{
    return qHashMulti(seed, key.session, key.seq, key.gen, key.winEnd);
}

QString TraceEvent::toString() const
{
    return QStringLiteral("TraceEvent(%1 %2 @%3us)").arg(teleprompterTraceStageName(stage), key.toString()).arg(micros);
}

TraceArgumentError::TraceArgumentError(const QString &name, const QString &message, qint64 value)
    : std::invalid_argument(
          QStringLiteral("Invalid argument (%1): %2: %3").arg(name, message).arg(value).toStdString()),
      m_name(name), m_message(message)
{
}

void StageDurationRing::push(qint64 value)
{
    // The mask works as a modulo only because the capacity is a power of two. In a full ring with
    // start 5, (5 + 512) & 511 is 5, so the oldest value is overwritten and the start moves to 6.
    m_values[size_t((m_start + m_count) & (capacity - 1))] = value;
    if (m_count == capacity)
        m_start = (m_start + 1) & (capacity - 1);
    else
        ++m_count;
}

QList<qint64> StageDurationRing::values() const
{
    QList<qint64> result;
    result.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        result.append(m_values[size_t((m_start + i) & (capacity - 1))]);
    return result;
}

qint64 StageDurationRing::median() const
{
    if (m_count == 0)
        return 0;
    // Sorts a copy, since the ring itself has to stay in arrival order. For 10, 20, 30, 40 index 2
    // gives 30.
    QList<qint64> sorted = values();
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

void FollowLatencyTrace::recordTraceEvent(const TraceEvent &event)
{
    const TraceKey &key = event.key;
    ++m_totalEvents;
    ++m_stageCounts[size_t(event.stage)];

    const qint64 *generation = m_latestGeneration.get(key.session);
    const bool stale = generation && key.gen < *generation;
    if (!generation || *generation < key.gen)
        m_latestGeneration.put(key.session, key.gen);

    // Sequences are compared within one session and generation, so numbering may restart with a
    // new generation. An equal sequence is not out of order, and an out-of-order event is still
    // stamped below.
    const std::pair<qint64, qint64> sessionGeneration{key.session, key.gen};
    const qint64 *sequence = m_latestSequence.get(sessionGeneration);
    if (sequence && key.seq < *sequence)
        ++m_outOfOrderEvents;
    if (!sequence || *sequence < key.seq)
        m_latestSequence.put(sessionGeneration, key.seq);

    // A stale event has already been counted in the totals above; only its stamp and duration are
    // left out.
    if (stale) {
        ++m_staleEvents;
        return;
    }

    StageTimes *times = m_stageTimes.get(key);
    // The pointer leads into the map's own storage and holds until the next put into this map,
    // which does not happen below.
    if (!times)
        times = &m_stageTimes.put(key, StageTimes{});

    std::optional<Stage> predecessor;
    qint64 predecessorTime = 0;
    for (const Stage candidate : traceStagePredecessors(event.stage)) {
        const std::optional<qint64> at = times->at(candidate);
        // The latest stamp wins, and the strict comparison keeps the earlier listed stage on a
        // tie. With partialDrainStarted at 100 and matchWorkerResponse at 180, a focusCommitted at
        // 230 records 50 from matchWorkerResponse.
        if (at && (!predecessor || *at > predecessorTime)) {
            predecessor = candidate;
            predecessorTime = *at;
        }
    }
    times->micros[size_t(event.stage)] = event.micros;
    // Stamps may arrive with times that run backwards; such a gap is skipped, because
    // recordStageDuration throws on a negative value.
    if (predecessor && event.micros - predecessorTime >= 0)
        recordStageDuration(*predecessor, event.stage, event.micros - predecessorTime);
}

void FollowLatencyTrace::recordStageDuration(TeleprompterTraceStage from, TeleprompterTraceStage to,
                                             qint64 durationMicros)
{
    if (durationMicros < 0)
        throw TraceArgumentError(QStringLiteral("durationMicros"), QStringLiteral("must be >= 0"), durationMicros);
    // One row of 13 per starting stage: decodeStarted (1) to partialEmitted (3) is slot 1 * 13 + 3
    // = 16, which stagePairs turns back with 16 / 13 and 16 % 13.
    std::unique_ptr<StageDurationRing> &ring = m_durations[size_t(from) * teleprompterTraceStageCount + size_t(to)];
    if (!ring)
        ring = std::make_unique<StageDurationRing>();
    ring->push(durationMicros);
}

void FollowLatencyTrace::countFollowOutcome(TeleprompterFollowOutcome outcome)
{
    ++m_outcomeCounts[size_t(outcome)];
}

void FollowLatencyTrace::recordActorBacklog(int depth)
{
    if (depth < 0)
        throw TraceArgumentError(QStringLiteral("current"), QStringLiteral("must be >= 0"), depth);
    ++m_backlog.samples;
    // Has to run before the updates below, as it compares with the previous depth and the old
    // maximum. After 5, 2, a depth of 4 still passes because it is below 5; a following 5 does
    // not.
    m_backlog.steadyOrFalling = m_backlog.samples < 2 || depth <= m_backlog.previous || depth < m_backlog.maximum;
    m_backlog.previous = depth;
    m_backlog.current = depth;
    m_backlog.maximum = std::max(m_backlog.maximum, depth);
}

const StageDurationRing *FollowLatencyTrace::stageDurations(TeleprompterTraceStage from,
                                                            TeleprompterTraceStage to) const
{
    return m_durations[size_t(from) * teleprompterTraceStageCount + size_t(to)].get();
}

QList<FollowLatencyTrace::StagePair> FollowLatencyTrace::stagePairs() const
{
    QList<StagePair> pairs;
    for (int i = 0; i < int(m_durations.size()); ++i) {
        if (m_durations[size_t(i)])
            pairs.append(StagePair{Stage(i / teleprompterTraceStageCount), Stage(i % teleprompterTraceStageCount),
                                   m_durations[size_t(i)].get()});
    }
    return pairs;
}
