#pragma once
// The lower-cased title and text of every script, kept per id and updatedAt, so that a search
// keystroke compares against text already lower-cased instead of lower-casing the whole library
// again. Only scripts that are new or changed since the last update are read.
#include "library/ScriptSummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class ScriptSearchIndex
{
public:
    // The full text of a script; nothing when it can no longer be read.
    using ContentLoader = std::function<std::optional<QString>(qint64 id)>;

    // Brings the index to the scripts of the list: reads the text of new and changed ones, drops
    // the ones that left the list.
    void update(const QList<ScriptSummary> &scripts, const ContentLoader &loadContent);
    // The ids whose lower-cased title or text contains the trimmed, lower-cased query; all of them
    // for an empty query.
    // While a query only grows (typing), only the previous query's matches are searched.
    QSet<qint64> matches(const QString &query) const;
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry {
        QDateTime updatedAt;
        // Title, a line break, then the text, lower-cased, as UTF-8: a UTF-8 substring search finds
        // exactly the matches of the text, over half the bytes for Latin text, with memmem's speed.
        // A query comes from a one-line field, so it never spans the title and the text.
        QByteArray text;
        // Which pairs of adjacent bytes the text holds (hashed): a text lacking one of the query's
        // pairs cannot hold the query, so most texts are passed over without being searched.
        std::array<quint64, 256> pairs{};
    };
    static void collectPairs(const QByteArray &text, std::array<quint64, 256> &pairs);
    static bool holdsPairs(const std::array<quint64, 256> &text, const std::array<quint64, 256> &query);
    QHash<qint64, Entry> m_entries;
    // The last query and its matches, dropped whenever the entries change.
    mutable std::optional<QByteArray> m_lastNeedle;
    mutable QSet<qint64> m_lastMatches;
};
