#pragma once
// The page on which a script is written: a new empty script, an existing script, or a new
// script prefilled with imported text. It shows a ScriptEditorDraft (unsaved changes, the
// form's check, the script it hands back to its opener, the save in place on Ctrl+S) and guards
// every way out while changes are pending.
//
//   QFuture<QVariant> result = openScriptEditor(this, container, {.script = script});
//   // result: an OraScript when saved and closed, an invalid QVariant otherwise
#include "core/MenuCommandHandlers.h"
#include "core/Providers.h"
#include "library/ScriptEditorDraft.h"

#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DesktopShortcutScope;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class ScriptStatsBox;
class Timer;
class TimerScheduler;

class ScriptEditorScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideLayoutMinWidth = 900;
    static constexpr int inspectorWidth = 300;
    static constexpr int contentFocusDelayMs = 300;
    static constexpr int contentScrollMs = 250;

    ScriptEditorScreen(ProviderContainer &container, ScriptEditorConfig config, QWidget *parent = nullptr);
    ~ScriptEditorScreen() override;

    // "editor_new", "editor_edit" or "editor_import".
    static QString pageNameFor(const ScriptEditorConfig &config, bool imported = false);

    void setStore(ScriptEditorStore store) { m_draft.setStore(std::move(store)); }
    void setTimerScheduler(TimerScheduler *timers) { m_timers = timers; }
    void setImportHandler(std::function<void()> importFile);

    const ScriptEditorDraft &draft() const { return m_draft; }
    bool hasUnsavedChanges() const { return m_draft.hasUnsavedChanges(); }
    ScriptEditorSaveStatus saveStatus() const { return m_draft.saveStatus(); }
    QString saveStatusText() const;
    std::optional<OraScript> storedScript() const { return m_draft.storedScript(); }
    QString titleError() const;
    QString contentError() const;
    bool isWideLayout() const { return m_wide; }
    const MenuCommandHandlers &registeredHandlers() const { return m_registered; }
    bool isMenuRegistered() const { return m_menuRegistered; }

    std::optional<OraScript> buildScriptFromForm();
    bool saveAndCloseEditor();
    bool saveInPlace();
    // Answers true for "Discard". "Save and Exit" answers false, saves and closes, then runs followUp.
    QFuture<bool> showDiscardChangesDialog(std::function<void()> followUp = {});
    // Every request to close the page comes here; true when the page may close at once.
    bool confirmEditorExit();
    // The main window is closing: true when nothing is unsaved, else asks and closes again after
    // Discard or a successful Save and Exit.
    bool confirmWindowClose(std::function<void()> closeAgain);
    // Import File: with unsaved changes it asks first (the discard question), then picks a document.
    void importFileIntoEditor();
    // The document replaces the content in one undoable step and fills an empty title.
    void applyImportedDocument(const QString &title, const QString &text);
    // The form of a command that asks about pending changes first, closes the page, then runs it.
    MenuCommand guardedMenuCommand(MenuCommand command);

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *contentField() const { return m_content; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_saveButton; }
    QScrollArea *narrowScrollArea() const { return m_narrowScroll; }
    QWidget *mainColumn() const { return m_mainColumn; }
    QWidget *body() const { return m_body; }
    QWidget *inspector() const { return m_inspector; }
    // The scroll target of the last content-focus scroll (-1 when none ran).
    int lastContentScrollTarget() const { return m_lastScrollTarget; }

signals:
    void changedStateChanged(bool hasUnsavedChanges);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    void retranslate();
    ScriptEditorTexts fieldTexts() const;
    void onTextsChanged();
    // After the draft changed: the page shows it, and a new verdict reaches the menu.
    void draftChanged(bool hadUnsavedChanges);
    void refresh();
    void refreshStatistics();
    void applyLayout();
    void registerMenuCommands();
    void removeMenuRegistration();
    void closePage(const QVariant &result);
    void showSaveFailure();
    void scrollContentIntoView();

    ProviderContainer &m_container;
    ScriptEditorDraft m_draft;
    TimerScheduler *m_timers = nullptr;
    std::function<void()> m_importFile;

    bool m_settingTexts = false;
    bool m_statisticsPending = false;
    MenuCommandHandlers m_openingHandlers;
    MenuCommandHandlers m_registered;
    bool m_menuRegistered = false;
    bool m_registrationPending = false;

    QLabel *m_pageTitle = nullptr;
    QLabel *m_statusIcon = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_importAction = nullptr;
    QToolButton *m_saveAction = nullptr;
    DesktopShortcutScope *m_scope = nullptr;
    QWidget *m_body = nullptr;
    QStackedLayout *m_bodyStack = nullptr;
    QWidget *m_wideContainer = nullptr;
    QScrollArea *m_narrowScroll = nullptr;
    QWidget *m_narrowColumn = nullptr;
    QWidget *m_mainColumn = nullptr;
    QWidget *m_inspector = nullptr;
    QScrollArea *m_inspectorScroll = nullptr;
    QWidget *m_inspectorUpper = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_titleErrorLabel = nullptr;
    QLabel *m_contentLabel = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_contentErrorLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPlainTextEdit *m_description = nullptr;
    ScriptStatsBox *m_stats = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    bool m_wide = true;
    bool m_layoutApplied = false;
    std::unique_ptr<Timer> m_focusTimer;
    QVariantAnimation *m_scrollAnimation = nullptr;
    int m_lastScrollTarget = -1;
};

// Pushes the editor as a full page on the navigator around context.
QFuture<QVariant> openScriptEditor(QWidget *context, ProviderContainer &container, ScriptEditorConfig config,
                                   bool imported = false);
