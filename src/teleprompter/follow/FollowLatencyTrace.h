#pragma once
// Where the time goes between the audio and the moving highlight: each stage of one
// recognition result's journey is stamped under a TraceKey, and for every pair of
// consecutive stages the last 512 durations are kept. Also counts stages, follow
// outcomes, stale and out-of-order events and the alignment actor's backlog. Memory is
// bounded: 64 keys per keyed map, 512 values per ring. UI thread only.
#include "teleprompter/follow/FollowOutcome.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

enum class TeleprompterTraceStage {
    audioChunkReceived,
    decodeStarted,
    audioWindowEnd,
    partialEmitted,
    partialPublished,
    partialDrainStarted,
    chineseWorkerRequestSent,
    chineseWorkerResponse,
    matchWorkerRequestSent,
    matchWorkerResponse,
    focusCommitted,
    scrollTarget,
    postFrameAfterScrollDispatch,
};
inline constexpr int teleprompterTraceStageCount = 13;
QString teleprompterTraceStageName(TeleprompterTraceStage stage);

// The stages a stage is measured from, in order of preference on equal times.
const QList<TeleprompterTraceStage> &traceStagePredecessors(TeleprompterTraceStage stage);

struct TraceKey {
    qint64 session = 0;
    qint64 seq = 0;
    qint64 gen = 0;
    qint64 winEnd = 0;

    friend bool operator==(const TraceKey &, const TraceKey &) = default;
    QString toString() const;
};
size_t qHash(const TraceKey &key, size_t seed = 0);

struct TraceEvent {
    TeleprompterTraceStage stage = TeleprompterTraceStage::audioChunkReceived;
    TraceKey key;
    qint64 micros = 0;

    friend bool operator==(const TraceEvent &, const TraceEvent &) = default;
    QString toString() const;
};

// An argument outside its range; what() reads "Invalid argument (name): message: value".
class TraceArgumentError : public std::invalid_argument
{
public:
    TraceArgumentError(const QString &name, const QString &message, qint64 value);
    QString name() const { return m_name; }
    QString message() const { return m_message; }

private:
    QString m_name;
    QString m_message;
};

// The last 512 durations of one stage pair; a push beyond that overwrites the oldest.
class StageDurationRing
{
public:
    static constexpr int capacity = 512;
    void push(qint64 value);
    int count() const { return m_count; }
    // Oldest first.
    QList<qint64> values() const;
    // The middle value (the upper one of the two for an even count); 0 when empty.
    qint64 median() const;

private:
    std::array<qint64, capacity> m_values{};
    int m_start = 0;
    int m_count = 0;
};

struct ActorBacklogStats {
    int current = 0;
    int maximum = 0;
    int samples = 0;
    int previous = 0;
    bool steadyOrFalling = true;
};

// A map of at most Capacity entries that forgets the least recently used key.
// get() of a present key makes it the newest; put() writes and makes it the newest,
// evicting the oldest beyond the capacity.
template<class K, class V, int Capacity = 64>
class LruMap
{
public:
    V *get(const K &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        Slot &slot = m_slots[size_t(*it)];
        slot.stamp = ++m_clock;
        return &slot.value;
    }
    V &put(const K &key, V value)
    {
        if (V *present = get(key)) {
            *present = std::move(value);
            return *present;
        }
        int index = int(m_slots.size());
        if (index < Capacity) {
            m_slots.push_back(Slot{key, std::move(value), ++m_clock});
        } else {
            index = 0;
            for (int i = 1; i < int(m_slots.size()); ++i) {
                if (m_slots[size_t(i)].stamp < m_slots[size_t(index)].stamp)
                    index = i;
            }
            m_index.remove(m_slots[size_t(index)].key);
            m_slots[size_t(index)] = Slot{key, std::move(value), ++m_clock};
        }
        m_index.insert(key, index);
        return m_slots[size_t(index)].value;
    }
    int size() const { return int(m_slots.size()); }
    static constexpr int capacity() { return Capacity; }
    // Keys from the oldest to the newest.
    QList<K> keys() const
    {
        std::vector<const Slot *> ordered;
        for (const Slot &slot : m_slots)
            ordered.push_back(&slot);
        std::sort(ordered.begin(), ordered.end(), [](const Slot *a, const Slot *b) { return a->stamp < b->stamp; });
        QList<K> result;
        for (const Slot *slot : ordered)
            result.append(slot->key);
        return result;
    }

private:
    struct Slot {
        K key;
        V value;
        quint64 stamp = 0;
    };
    std::vector<Slot> m_slots;
    QHash<K, int> m_index;
    quint64 m_clock = 0;
};

// The time of each stage seen for one key.
struct StageTimes {
    std::array<std::optional<qint64>, teleprompterTraceStageCount> micros;
    std::optional<qint64> at(TeleprompterTraceStage stage) const { return micros[size_t(stage)]; }
};

class FollowLatencyTrace
{
public:
    static constexpr int ringCapacity = StageDurationRing::capacity;
    static constexpr int keyCapacity = 64;

    void recordTraceEvent(const TraceEvent &event);
    // Throws TraceArgumentError ("durationMicros", "must be >= 0") for a negative duration.
    void recordStageDuration(TeleprompterTraceStage from, TeleprompterTraceStage to, qint64 durationMicros);
    void countFollowOutcome(TeleprompterFollowOutcome outcome);
    // Throws TraceArgumentError ("current", "must be >= 0") for a negative depth.
    void recordActorBacklog(int depth);

    // The durations of a stage pair; null before the first one.
    const StageDurationRing *stageDurations(TeleprompterTraceStage from, TeleprompterTraceStage to) const;
    struct StagePair {
        TeleprompterTraceStage from;
        TeleprompterTraceStage to;
        const StageDurationRing *ring;
    };
    // Every pair with durations, in stage order.
    QList<StagePair> stagePairs() const;
    const StageTimes *stageTimes(const TraceKey &key) { return m_stageTimes.get(key); }
    int stageCount(TeleprompterTraceStage stage) const { return m_stageCounts[size_t(stage)]; }
    int outcomeCount(TeleprompterFollowOutcome outcome) const { return m_outcomeCounts[size_t(outcome)]; }
    const ActorBacklogStats &actorBacklog() const { return m_backlog; }
    qint64 totalEvents() const { return m_totalEvents; }
    qint64 staleEvents() const { return m_staleEvents; }
    qint64 outOfOrderEvents() const { return m_outOfOrderEvents; }
    int trackedKeyCount() const { return m_stageTimes.size(); }

private:
    std::array<std::unique_ptr<StageDurationRing>, teleprompterTraceStageCount * teleprompterTraceStageCount>
        m_durations;
    LruMap<TraceKey, StageTimes, keyCapacity> m_stageTimes;
    LruMap<qint64, qint64, keyCapacity> m_latestGeneration;
    LruMap<std::pair<qint64, qint64>, qint64, keyCapacity> m_latestSequence;
    std::array<int, teleprompterTraceStageCount> m_stageCounts{};
    std::array<int, teleprompterFollowOutcomeCount> m_outcomeCounts{};
    ActorBacklogStats m_backlog;
    qint64 m_totalEvents = 0;
    qint64 m_staleEvents = 0;
    qint64 m_outOfOrderEvents = 0;
};
