#pragma once
// A script as its editor holds it: the texts in the fields, the texts last saved, whether there
// are unsaved changes, the form's check and the saves. Widgets show it and hand it every edit.
//
// A new script given texts (an import) starts changed, and so does a stored script reopened
// with the texts of a failed save; either stays changed until it is saved. Saves take the
// trimmed texts and need a title, then content.
#include "library/OraScript.h"

#include <QString>
#include <functional>
#include <optional>

struct ScriptEditorTexts {
    QString title;
    QString content;
    QString description;
};

struct ScriptEditorConfig {
    std::optional<OraScript> script;
    QString initialTitle;
    QString initialContent;
    QString initialDescription;
    // With a stored script: the texts the fields start with (a failed save reopened); the page
    // then starts changed.
    std::optional<ScriptEditorTexts> pendingTexts;
    // The opener's store for Save and Exit (a new record, or an update), run before the editor
    // closes; it answers the script as stored and throws when storing fails, which keeps the
    // editor open. Without it the opener stores the script the editor hands back.
    std::function<OraScript(const OraScript &script)> storeOnClose;
};

enum class ScriptEditorSaveStatus { pendingSave, unsavedDraft, saved };

// Stores scripts for the save in place; the app's ScriptActions unless a test gives its own.
struct ScriptEditorStore {
    std::function<OraScript(const OraScript &script)> insert;
    std::function<void(const OraScript &script)> update;
};

class ScriptEditorDraft
{
public:
    // Content of this many characters or more refreshes its statistics once per turn of the
    // event loop instead of on every keystroke.
    static constexpr qsizetype statisticsPerKeystrokeLimit = 100000;

    explicit ScriptEditorDraft(ScriptEditorConfig config);

    const ScriptEditorConfig &config() const { return m_config; }
    // A stored script (otherwise a new one).
    bool editsStoredScript() const { return m_config.script.has_value(); }
    void setStore(ScriptEditorStore store) { m_store = std::move(store); }

    // The texts the fields start with.
    ScriptEditorTexts startTexts() const;
    // The texts as the fields hold them once given the start texts (a field may normalise line
    // breaks and spaces); the verdict stays as it started.
    void adoptFieldTexts(ScriptEditorTexts texts) { m_texts = std::move(texts); }
    const ScriptEditorTexts &texts() const { return m_texts; }
    // An edit: clears the form's errors and judges the changes again.
    void setTexts(ScriptEditorTexts texts);
    // An imported document replaces the content and fills an empty title; a new script counts as
    // changed from then on. Gives the texts for the fields, which hand them back by setTexts.
    ScriptEditorTexts importDocument(const QString &title, const QString &text);

    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    ScriptEditorSaveStatus saveStatus() const;
    bool statisticsFollowEveryKeystroke() const { return m_texts.content.size() < statisticsPerKeystrokeLimit; }

    // What the last check of the form found missing; cleared by the next edit.
    bool isTitleMissing() const { return m_titleMissing; }
    bool isContentMissing() const { return m_contentMissing; }
    // The script built from the texts, or nothing with the missing field marked.
    std::optional<OraScript> buildScript();

    // Save and Exit: the script for the editor's opener, stored through storeOnClose when the
    // opener gave one; the draft is then closing. Nothing when the form is incomplete or the store
    // failed (saveFailure() says why; the draft stays open and unchanged).
    std::optional<OraScript> saveAndClose();
    // Stores through the store and stays open; false when the form is incomplete, a save is
    // running or the store failed (which is logged and changes nothing).
    bool saveInPlace();
    // Why the last save failed in the store; empty after one that did not fail there.
    QString saveFailure() const { return m_saveFailure; }
    // The script the saves in place stored (a new script's record once inserted).
    std::optional<OraScript> storedScript() const { return m_storedScript; }

    // The editor may close without asking: nothing unsaved, or the user already chose to leave.
    bool mayCloseWithoutAsking() const { return m_closing || !m_hasUnsavedChanges; }
    // The user chose to leave (saved and closed, or discarded): nothing asks again.
    void close() { m_closing = true; }
    bool isClosing() const { return m_closing; }

private:
    ScriptEditorConfig m_config;
    ScriptEditorStore m_store;
    ScriptEditorTexts m_texts;
    ScriptEditorTexts m_saved;
    bool m_startsChanged = false;
    bool m_hasUnsavedChanges = false;
    QString m_saveFailure;
    bool m_titleMissing = false;
    bool m_contentMissing = false;
    bool m_closing = false;
    bool m_isSavingInPlace = false;
    std::optional<OraScript> m_storedScript;
};
