/*
 * Decides when an edited script counts as changed and turns its texts into a record to store.
 * Edits come in through setTexts, which compares them with m_saved, the baseline set at
 * construction and moved forward by saveInPlace. Both saves go through buildScript first, so a
 * form without a title or content never reaches a store. What a store throws ends here: it becomes
 * m_saveFailure and an empty or false result.
 */
#include "library/ScriptEditorDraft.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "library/ScriptRecords.h"

ScriptEditorDraft::ScriptEditorDraft(ScriptEditorConfig config) : m_config(std::move(config))
{
    const std::optional<OraScript> &script = m_config.script;
    m_saved.title = script ? script->title : m_config.initialTitle;
    m_saved.content = script ? script->content : m_config.initialContent;
    // A stored script with an empty description takes the opener's initial one; that text becomes
    // part of the baseline, so it does not count as a change.
    m_saved.description = script && !script->description.isEmpty() ? script->description : m_config.initialDescription;
    m_startsChanged = !script && (!m_config.initialTitle.isEmpty() || !m_config.initialContent.isEmpty() ||
                                  !m_config.initialDescription.isEmpty());
    if (script && m_config.pendingTexts)
        m_startsChanged = true;
    m_hasUnsavedChanges = m_startsChanged;
    m_texts = startTexts();
}

ScriptEditorTexts ScriptEditorDraft::startTexts() const
{
    if (m_config.script && m_config.pendingTexts)
        return *m_config.pendingTexts;
    return m_saved;
}

void ScriptEditorDraft::setTexts(ScriptEditorTexts texts)
{
    m_texts = std::move(texts);
    m_titleMissing = m_contentMissing = false;
    // Compared untrimmed, so one added trailing space counts as a change; typing back to the saved
    // texts clears it unless m_startsChanged holds.
    m_hasUnsavedChanges = m_startsChanged || m_texts.title != m_saved.title || m_texts.content != m_saved.content ||
                          m_texts.description != m_saved.description;
}

ScriptEditorTexts ScriptEditorDraft::importDocument(const QString &title, const QString &text)
{
    m_startsChanged = !m_config.script;
    ScriptEditorTexts next = m_texts;
    next.content = text;
    if (next.title.isEmpty())
        next.title = title;
    return next;
}

ScriptEditorSaveStatus ScriptEditorDraft::saveStatus() const
{
    if (m_hasUnsavedChanges)
        return ScriptEditorSaveStatus::pendingSave;
    return m_config.script ? ScriptEditorSaveStatus::saved : ScriptEditorSaveStatus::unsavedDraft;
}

std::optional<OraScript> ScriptEditorDraft::buildScript()
{
    const QString title = m_texts.title.trimmed();
    const QString content = m_texts.content.trimmed();
    const QString description = m_texts.description.trimmed();
    if (title.isEmpty()) {
        m_titleMissing = true;
        return std::nullopt;
    }
    if (content.isEmpty()) {
        m_contentMissing = true;
        return std::nullopt;
    }
    const QDateTime now = appClock().now();
    // After a first save in place the inserted record is the base, so later saves build on it
    // instead of getting a fresh uuid from createScript.
    const std::optional<OraScript> base = m_config.script ? m_config.script : m_storedScript;
    if (base) {
        return base->copyWith({.title = title,
                               .content = content,
                               .description = description,
                               .updatedAt = now,
                               .wordCount = qint64(content.size())});
    }
    return createScript(content, description, title, {}, now);
}

std::optional<OraScript> ScriptEditorDraft::saveAndClose()
{
    std::optional<OraScript> script = buildScript();
    if (!script)
        return std::nullopt;
    m_saveFailure.clear();
    if (m_config.storeOnClose) {
        try {
            // The returned record replaces the built one, so the caller gets the script as stored;
            // a throw leaves m_startsChanged and m_closing as they were.
            script = m_config.storeOnClose(*script);
        } catch (...) {
            m_saveFailure = errorText(std::current_exception());
            logError(QStringLiteral("Save failed: %1").arg(m_saveFailure));
            return std::nullopt;
        }
    }
    m_startsChanged = false;
    m_closing = true;
    return script;
}

bool ScriptEditorDraft::saveInPlace()
{
    // Turns away a call made while the store is still running: m_storedScript is not set yet then,
    // so a new script would be inserted twice.
    if (m_isSavingInPlace)
        return false;
    const std::optional<OraScript> script = buildScript();
    if (!script)
        return false;
    const bool isNew = !m_config.script && !m_storedScript;
    m_isSavingInPlace = true;
    m_saveFailure.clear();
    try {
        if (isNew) {
            m_storedScript = m_store.insert(*script);
        } else {
            m_store.update(*script);
            m_storedScript = script;
        }
    } catch (...) {
        m_saveFailure = errorText(std::current_exception());
        logError(QStringLiteral("In-place save failed: %1").arg(m_saveFailure));
        m_isSavingInPlace = false;
        return false;
    }
    m_isSavingInPlace = false;
    // The baseline takes the trimmed texts: content typed as "abc " is saved as "abc", and the
    // check below trims it again, so it counts as unchanged.
    m_saved = ScriptEditorTexts{script->title, script->content, script->description};
    m_startsChanged = false;
    // The title as typed, the other texts trimmed, against what was stored.
    m_hasUnsavedChanges = !(m_texts.title == m_saved.title && m_texts.content.trimmed() == m_saved.content &&
                            m_texts.description.trimmed() == m_saved.description);
    return true;
}
