#include "library/ScriptSearchIndex.h"

#include <string.h>

void ScriptSearchIndex::collectPairs(const QByteArray &text, std::array<quint64, 256> &pairs)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text.constData());
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const quint32 bit = (quint32((bytes[i] << 8) | bytes[i + 1]) * 2654435761u) >> 18; // 14 bits
        pairs[bit >> 6] |= quint64(1) << (bit & 63);
    }
}

bool ScriptSearchIndex::holdsPairs(const std::array<quint64, 256> &text, const std::array<quint64, 256> &query)
{
    for (size_t i = 0; i < query.size(); ++i) {
        if ((text[i] & query[i]) != query[i])
            return false;
    }
    return true;
}

void ScriptSearchIndex::update(const QList<ScriptSummary> &scripts, const ContentLoader &loadContent)
{
    QSet<qint64> listed;
    listed.reserve(scripts.size());
    for (const ScriptSummary &script : scripts) {
        listed.insert(script.id);
        auto found = m_entries.find(script.id);
        if (found != m_entries.end() && found->updatedAt == script.updatedAt)
            continue;
        const std::optional<QString> content = loadContent ? loadContent(script.id) : std::nullopt;
        // Unreadable text is tried again at the next update.
        const QDateTime stamp = content ? script.updatedAt : QDateTime();
        const QString text = script.title + QLatin1Char('\n') + content.value_or(QString());
        Entry entry{stamp, text.toLower().toUtf8(), {}};
        collectPairs(entry.text, entry.pairs);
        m_entries.insert(script.id, std::move(entry));
        m_lastNeedle.reset();
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (listed.contains(it.key())) {
            ++it;
        } else {
            it = m_entries.erase(it);
            m_lastNeedle.reset();
        }
    }
}

QSet<qint64> ScriptSearchIndex::matches(const QString &query) const
{
    const QByteArray needle = query.trimmed().toLower().toUtf8();
    std::array<quint64, 256> needlePairs{};
    collectPairs(needle, needlePairs);
    auto holds = [&needle, &needlePairs](const Entry &entry) {
        if (needle.isEmpty())
            return true;
        return holdsPairs(entry.pairs, needlePairs) &&
               memmem(entry.text.constData(), size_t(entry.text.size()), needle.constData(), size_t(needle.size()));
    };
    QSet<qint64> ids;
    // A text holding the longer query holds the shorter one it contains.
    if (m_lastNeedle && needle.contains(*m_lastNeedle)) {
        for (qint64 id : std::as_const(m_lastMatches)) {
            auto found = m_entries.constFind(id);
            if (found != m_entries.cend() && holds(*found))
                ids.insert(id);
        }
    } else {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (holds(*it))
                ids.insert(it.key());
        }
    }
    m_lastNeedle = needle;
    m_lastMatches = ids;
    return ids;
}
