#include "library/ScriptSearchIndex.h"

#include <string.h>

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
        m_entries.insert(script.id, Entry{stamp, text.toLower().toUtf8()});
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}

QSet<qint64> ScriptSearchIndex::matches(const QString &query) const
{
    const QByteArray needle = query.trimmed().toLower().toUtf8();
    QSet<qint64> ids;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (needle.isEmpty() ||
            memmem(it->text.constData(), size_t(it->text.size()), needle.constData(), size_t(needle.size())))
            ids.insert(it.key());
    }
    return ids;
}
