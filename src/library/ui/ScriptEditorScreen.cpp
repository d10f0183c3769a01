/*
 * Runs the full-page script editor: fields feed m_draft, and the draft's verdicts drive the
 * status, buttons and messages. An edit passes through onTextsChanged() to the draft, then
 * draftChanged() repaints and, when the unsaved state flips, renews the menu commands. Back,
 * window close, import and menu commands ask about unsaved text through
 * showDiscardChangesDialog(), whose follow-up covers Save and Exit. One set of widgets moves
 * between a wide and a narrow arrangement as the body is resized. openScriptEditor() creates the
 * page, pushes it and sets its exit guard; the value it is popped with becomes the caller's
 * result.
 */
#include "library/ui/ScriptEditorScreen.h"

#include "core/AppLocalizations.h"
#include "core/AsyncSupport.h"
#include "core/ProviderContainerHandle.h"
#include "core/Timers.h"
#include "core/ui/CloseGuards.h"
#include "core/ui/DesktopShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MenuCommandRegistry.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/ScriptStats.h"
#include "library/documents/DocumentPicker.h"
#include "library/ui/DiscardChangesDialog.h"
#include "library/ui/ScriptStatsRow.h"
#include "library/ui/WidgetCallingScreen.h"
#include "settings/PrompterShortcuts.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// One scheduler shared by the editor pages, made on first use; a page uses it when its own
// m_timers is not set.
TimerScheduler &defaultTimers()
{
    static QtTimerScheduler timers;
    return timers;
}

QLabel *errorLabel(QWidget *parent, const char *key)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(key));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xBA, 0x1A, 0x1A));
    label->setPalette(palette);
    label->hide();
    return label;
}

QLabel *fieldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setProperty("secondary", true);
    return label;
}

void setPixelFont(QWidget *widget, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    widget->setFont(font);
}

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}
} // namespace

ScriptEditorScreen::ScriptEditorScreen(ProviderContainer &container, ScriptEditorConfig config, QWidget *parent)
    : QWidget(parent), m_container(container), m_draft(std::move(config))
{
    setObjectName(QStringLiteral("desktop-editor-page"));
    // Quitting and closing the window ask as the back arrow does.
    addCloseGuard(this, [self = QPointer<ScriptEditorScreen>(this)](std::function<void()> closeAgain) {
        // True lets the window close go on; that includes a page already destroyed, which has
        // nothing left to ask about.
        return !self || self->confirmWindowClose(std::move(closeAgain));
    });
    // The draft stores through these two callbacks, the first for a new script and the second for
    // one already stored. Both hold the container by reference, so it has to outlive the draft.
    m_draft.setStore(
        {[&container](const OraScript &s) {
             const OraScript stored = container.read(scriptActionsProvider)->insertScriptRecord(s);
             // A new script, once stored, is the one the home shows and highlights next.
             container.notifier(selectedScriptProvider)->update([&](const auto &) {
                 return std::optional<OraScript>(stored);
             });
             container.notifier(selectedScriptIdProvider)->update([&](const auto &) {
                 return std::optional<qint64>(stored.id);
             });
             return stored;
         },
         [&container](const OraScript &s) { container.read(scriptActionsProvider)->updateScriptRecord(s); }});

    buildViews();
    const ScriptEditorTexts start = m_draft.startTexts();
    m_settingTexts = true;
    m_title->setText(start.title);
    m_content->setPlainText(start.content);
    m_description->setPlainText(start.description);
    m_settingTexts = false;
    // The fields can return the text in another form than they were given, CRLF line ends for
    // example coming back as single line feeds, so the draft takes what they read back. Otherwise
    // an untouched script could look changed.
    m_draft.adoptFieldTexts(fieldTexts());
    // Connected after the fields are filled, so the initial texts do not count as edits. The two
    // field types have separate textChanged signals, hence the cast.
    for (QObject *field :
         {static_cast<QObject *>(m_title), static_cast<QObject *>(m_content), static_cast<QObject *>(m_description)}) {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            connect(line, &QLineEdit::textChanged, this, &ScriptEditorScreen::onTextsChanged);
        else
            connect(static_cast<QPlainTextEdit *>(field), &QPlainTextEdit::textChanged, this,
                    &ScriptEditorScreen::onTextsChanged);
    }
    m_content->installEventFilter(this);
    // Must be read before this page registers its own commands: these are the handlers that
    // guardedMenuCommand() wraps, and read later they could be the page's own wrappers.
    m_openingHandlers = container.read(menuCommandRegistryProvider);
    retranslate();
    refresh();

    QPointer<ScriptEditorScreen> self(this);
    // Waits for the event loop, so focus and menu registration come after openScriptEditor() has
    // pushed the page.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_title->setFocus();
        self->registerMenuCommands();
    });
}

ScriptEditorScreen::~ScriptEditorScreen()
{
    // Covers a page destroyed without passing through removeMenuRegistration(), which clears the
    // flag.
    if (m_menuRegistered)
        m_container.notifier(menuCommandRegistryProvider)->unregisterMenuCommandsLater(this);
}

QString ScriptEditorScreen::pageNameFor(const ScriptEditorConfig &config, bool imported)
{
    if (config.script)
        return QStringLiteral("editor_edit");
    return imported ? QStringLiteral("editor_import") : QStringLiteral("editor_new");
}

void ScriptEditorScreen::setImportHandler(std::function<void()> importFile)
{
    m_importFile = std::move(importFile);
    refresh();
}

void ScriptEditorScreen::buildViews()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar.
    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("desktop-editor-top-bar"));
    auto *bar = new QHBoxLayout(topBar);
    bar->setContentsMargins(8, 6, 12, 6);
    const QColor iconColor = palette().color(QPalette::WindowText);
    m_backButton = new QToolButton(topBar);
    m_backButton->setObjectName(QStringLiteral("desktop-editor-back"));
    m_backButton->setIcon(materialIcon(QStringLiteral("arrow_back"), iconColor, 22));
    m_backButton->setAutoRaise(true);
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        // maybePop() asks the guard set in openScriptEditor(), so the arrow goes through
        // confirmEditorExit() and may leave the page open.
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    m_pageTitle = new QLabel(topBar);
    m_pageTitle->setObjectName(QStringLiteral("desktop-editor-page-title"));
    setPixelFont(m_pageTitle, 18, QFont::DemiBold);
    m_statusIcon = new QLabel(topBar);
    m_statusIcon->setObjectName(QStringLiteral("desktop-editor-status"));
    m_statusIcon->setFixedSize(20, 20);
    m_importAction = new QToolButton(topBar);
    m_importAction->setObjectName(QStringLiteral("desktop-editor-import-action"));
    m_importAction->setIcon(materialIcon(QStringLiteral("move_to_inbox"), iconColor, 22));
    m_importAction->setAutoRaise(true);
    connect(m_importAction, &QToolButton::clicked, this, &ScriptEditorScreen::importFileIntoEditor);
    m_saveAction = new QToolButton(topBar);
    m_saveAction->setObjectName(QStringLiteral("desktop-editor-save-action"));
    m_saveAction->setIcon(materialIcon(QStringLiteral("save"), iconColor, 22));
    m_saveAction->setAutoRaise(true);
    connect(m_saveAction, &QToolButton::clicked, this, [this] { saveAndCloseEditor(); });
    bar->addWidget(m_backButton);
    bar->addWidget(m_pageTitle);
    bar->addSpacing(8);
    bar->addWidget(m_statusIcon);
    bar->addStretch(1);
    bar->addWidget(m_importAction);
    bar->addWidget(m_saveAction);
    outer->addWidget(topBar);

    // Body: the shortcut scope whose only slot is Save.
    MenuCommandHandlers scopeRecord;
    QPointer<ScriptEditorScreen> self(this);
    scopeRecord.onSave = [self] {
        if (self)
            self->saveInPlace();
    };
    m_scope = new DesktopShortcutScope(scopeRecord, prompterShortcutTextsOf(m_container.read(settingsProvider)), this);
    m_body = new QWidget;
    m_bodyStack = new QStackedLayout(m_body);
    m_scope->setChild(m_body);
    outer->addWidget(m_scope, 1);

    // Main column: title and content.
    m_mainColumn = new QWidget;
    m_mainColumn->setObjectName(QStringLiteral("desktop-editor-main"));
    auto *main = new QVBoxLayout(m_mainColumn);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(4);
    auto *titleLabel = fieldLabel(m_mainColumn);
    titleLabel->setObjectName(QStringLiteral("desktop-editor-title-label"));
    m_title = new QLineEdit(m_mainColumn);
    m_title->setObjectName(QStringLiteral("desktop-editor-title"));
    setPixelFont(m_title, 16, QFont::DemiBold);
    m_titleErrorLabel = errorLabel(m_mainColumn, "desktop-editor-title-error");
    m_contentLabel = fieldLabel(m_mainColumn);
    m_contentLabel->setObjectName(QStringLiteral("desktop-editor-content-label"));
    m_content = new QPlainTextEdit(m_mainColumn);
    m_content->setObjectName(QStringLiteral("desktop-editor-content"));
    setPixelFont(m_content, 15);
    m_contentErrorLabel = errorLabel(m_mainColumn, "desktop-editor-content-error");
    main->addWidget(titleLabel);
    main->addWidget(m_title);
    main->addWidget(m_titleErrorLabel);
    main->addSpacing(12);
    main->addWidget(m_contentLabel);
    main->addWidget(m_content, 1);
    main->addWidget(m_contentErrorLabel);
    titleLabel->setProperty("textKey", QStringLiteral("title"));

    // Inspector: description and statistics above, Import and Save at the bottom.
    m_inspector = new QWidget;
    m_inspector->setObjectName(QStringLiteral("desktop-editor-inspector"));
    auto *inspector = new QVBoxLayout(m_inspector);
    inspector->setContentsMargins(0, 0, 0, 0);
    inspector->setSpacing(0);
    m_inspectorScroll = new QScrollArea(m_inspector);
    m_inspectorScroll->setWidgetResizable(true);
    m_inspectorScroll->setFrameShape(QFrame::NoFrame);
    auto *upper = new QWidget;
    m_inspectorUpper = upper;
    auto *upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(4);
    m_descriptionLabel = fieldLabel(upper);
    m_description = new QPlainTextEdit(upper);
    m_description->setObjectName(QStringLiteral("desktop-editor-description"));
    setPixelFont(m_description, 14);
    // Three to six lines tall plus 32 px: with a line spacing of 18 the height stays within 86 and
    // 140.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(3 * line + 32);
    m_description->setMaximumHeight(6 * line + 32);
    m_stats = new ScriptStatsBox(upper);
    upperColumn->addWidget(m_descriptionLabel);
    upperColumn->addWidget(m_description);
    upperColumn->addSpacing(12);
    upperColumn->addWidget(m_stats);
    upperColumn->addStretch(1);
    m_inspectorScroll->setWidget(upper);
    auto *divider = new QFrame(m_inspector);
    divider->setFrameShape(QFrame::HLine);
    m_importButton = new QPushButton(m_inspector);
    m_importButton->setObjectName(QStringLiteral("desktop-editor-import"));
    m_importButton->setIcon(materialIcon(QStringLiteral("upload_file"), iconColor, 18));
    connect(m_importButton, &QPushButton::clicked, this, &ScriptEditorScreen::importFileIntoEditor);
    m_saveButton = new QPushButton(m_inspector);
    m_saveButton->setObjectName(QStringLiteral("desktop-editor-save"));
    m_saveButton->setProperty("accent", true);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveAndCloseEditor(); });
    inspector->addWidget(m_inspectorScroll, 1);
    inspector->addWidget(divider);
    inspector->addSpacing(12);
    inspector->addWidget(m_importButton);
    inspector->addSpacing(8);
    inspector->addWidget(m_saveButton);

    // The two arrangements of the same widgets.
    m_wideContainer = new QWidget;
    auto *wide = new QHBoxLayout(m_wideContainer);
    wide->setContentsMargins(20, 20, 20, 20);
    wide->setSpacing(20);
    m_narrowScroll = new QScrollArea;
    m_narrowScroll->setObjectName(QStringLiteral("desktop-editor-scroll"));
    m_narrowScroll->setWidgetResizable(true);
    m_narrowScroll->setFrameShape(QFrame::NoFrame);
    m_narrowColumn = new QWidget;
    auto *narrow = new QVBoxLayout(m_narrowColumn);
    narrow->setContentsMargins(16, 16, 16, 16);
    narrow->setSpacing(12);
    m_narrowScroll->setWidget(m_narrowColumn);
    m_bodyStack->addWidget(m_wideContainer);
    m_bodyStack->addWidget(m_narrowScroll);
    m_wide = false; // forces the first arrangement
    m_layoutApplied = false;
    // The arrangement follows the body's own size, which can change after the page's (a page
    // sized while hidden gets its body laid out only when shown).
    m_body->installEventFilter(this);
    applyLayout();
}

// Moves the main column and the inspector into the arrangement that fits the body's width.
// Crossing wideLayoutMinWidth triggers the move; other calls only renew the main column's height
// in the narrow form.
void ScriptEditorScreen::applyLayout()
{
    const bool wide = m_body->width() >= wideLayoutMinWidth;
    if (wide != m_wide || !m_layoutApplied) {
        m_layoutApplied = true;
        m_wide = wide;
        auto *wideLayout = static_cast<QHBoxLayout *>(m_wideContainer->layout());
        auto *narrowLayout = static_cast<QVBoxLayout *>(m_narrowColumn->layout());
        // Removing a widget from a layout that does not hold it does nothing, so both layouts are
        // cleared without checking which one was in use.
        wideLayout->removeWidget(m_mainColumn);
        wideLayout->removeWidget(m_inspector);
        narrowLayout->removeWidget(m_mainColumn);
        narrowLayout->removeWidget(m_inspector);
        // With the widgets out, what is left is the stretch from the last narrow arrangement. If
        // it stayed, each switch would add another.
        while (QLayoutItem *item = narrowLayout->takeAt(0))
            delete item;
        if (wide) {
            // Undoes the fixed height of the narrow form; kept, it would stop the column from
            // filling the page.
            m_mainColumn->setMinimumHeight(0);
            m_mainColumn->setMaximumHeight(QWIDGETSIZE_MAX);
            m_inspector->setFixedWidth(inspectorWidth);
            if (!m_inspectorScroll->widget()) {
                // The upper part scrolls by itself beside the main column.
                m_inspectorUpper->setMinimumHeight(0);
                m_inspectorScroll->setWidget(m_inspectorUpper);
                m_inspectorScroll->show();
            }
            wideLayout->addWidget(m_mainColumn, 1);
            wideLayout->addWidget(m_inspector);
            m_bodyStack->setCurrentWidget(m_wideContainer);
        } else {
            m_inspector->setMinimumWidth(0);
            m_inspector->setMaximumWidth(QWIDGETSIZE_MAX);
            if (m_inspectorScroll->widget()) {
                // Stacked, the inspector's parts simply follow each other.
                m_inspectorScroll->takeWidget();
                m_inspectorScroll->hide();
                // takeWidget() released the upper part from the scroll area without deleting it;
                // the inspector's layout becomes its new home, first above the divider.
                static_cast<QVBoxLayout *>(m_inspector->layout())->insertWidget(0, m_inspectorUpper);
            }
            narrowLayout->addWidget(m_mainColumn);
            narrowLayout->addWidget(m_inspector);
            narrowLayout->addStretch(1);
            m_bodyStack->setCurrentWidget(m_narrowScroll);
        }
    }
    // Runs on each call, as the height can change without a switch: a body of 300 gives 280, 400
    // gives 336 and 600 gives 430.
    if (!m_wide) {
        // The main column: the available height minus 64, within 280..430.
        m_mainColumn->setFixedHeight(qBound(280, m_body->height() - 64, 430));
    }
}

void ScriptEditorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body's own size follows once the layout has run.
    layout()->activate();
    applyLayout();
}

void ScriptEditorScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ScriptEditorScreen::retranslate()
{
    m_importAction->setToolTip(tr("Import File"));
    m_saveAction->setToolTip(tr("Save"));
    m_importButton->setText(tr("Import File"));
    // This label has no member, so it is found by its object name, which must stay the one set in
    // buildViews(); otherwise findChild() returns null.
    findChild<QLabel *>(QStringLiteral("desktop-editor-title-label"))->setText(tr("Title"));
    m_contentLabel->setText(tr("Content"));
    m_descriptionLabel->setText(tr("Description (Optional)"));
    refresh();
}

QString ScriptEditorScreen::titleError() const
{
    return m_draft.isTitleMissing() ? tr("Please enter a title") : QString();
}

QString ScriptEditorScreen::contentError() const
{
    return m_draft.isContentMissing() ? tr("Please enter content") : QString();
}

QString ScriptEditorScreen::saveStatusText() const
{
    switch (saveStatus()) {
    case ScriptEditorSaveStatus::pendingSave:
        return tr("Pending Save");
    case ScriptEditorSaveStatus::unsavedDraft:
        return tr("Unsaved Draft");
    case ScriptEditorSaveStatus::saved:
        return tr("Saved");
    }
    return QString();
}

void ScriptEditorScreen::refresh()
{
    if (!m_saveButton)
        return;
    const QColor iconColor = palette().color(QPalette::WindowText);
    const ScriptEditorSaveStatus status = saveStatus();
    const char *statusIcon = status == ScriptEditorSaveStatus::pendingSave    ? "edit"
                             : status == ScriptEditorSaveStatus::unsavedDraft ? "edit_note"
                                                                              : "check_circle";
    m_statusIcon->setPixmap(materialIconPixmap(QString::fromLatin1(statusIcon), iconColor, 20, devicePixelRatioF()));
    m_statusIcon->setToolTip(saveStatusText());
    // Once saved, the new script is a stored one being edited.
    m_pageTitle->setText(m_draft.editsStoredScript() || m_draft.storedScript() ? tr("Edit Script") : tr("New Script"));
    const bool changed = m_draft.hasUnsavedChanges();
    m_saveAction->setEnabled(changed);
    const bool savedLook = status == ScriptEditorSaveStatus::saved;
    m_saveButton->setEnabled(changed);
    m_saveButton->setText(savedLook ? tr("Saved") : tr("Save"));
    m_saveButton->setToolTip(changed ? QString() : saveStatusText());
    const QColor onPrimary = palette().color(QPalette::HighlightedText);
    m_saveButton->setIcon(materialIcon(QLatin1String(savedLook ? "check" : "save"), onPrimary, 18));
    // A new style sheet makes Qt restyle the button, so it is set only when the look changes and
    // not at each keystroke. The property is unset at first and reads as false, which matches a
    // button without the style.
    if (savedLook != m_saveButton->property("savedLook").toBool()) {
        m_saveButton->setProperty("savedLook", savedLook);
        // Disabled, but in the primary-container colours.
        m_saveButton->setStyleSheet(savedLook ? QStringLiteral("QPushButton:disabled { background: #D8E2FF; color: "
                                                               "#001A41; border: none; border-radius: 16px; "
                                                               "padding: 8px 16px; }")
                                              : QString());
    }
    m_importButton->setEnabled(bool(m_importFile));
    m_importAction->setEnabled(bool(m_importFile));
    m_titleErrorLabel->setText(titleError());
    m_titleErrorLabel->setVisible(m_draft.isTitleMissing());
    m_contentErrorLabel->setText(contentError());
    m_contentErrorLabel->setVisible(m_draft.isContentMissing());
    // Counting either follows each edit or is put off to the event loop, as the draft decides.
    // While one count is pending, further edits add no other; it reads the text when it runs and
    // so covers them.
    if (m_draft.statisticsFollowEveryKeystroke()) {
        refreshStatistics();
    } else if (!m_statisticsPending) {
        m_statisticsPending = true;
        QPointer<ScriptEditorScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_statisticsPending = false;
            self->refreshStatistics();
        });
    }
}

void ScriptEditorScreen::refreshStatistics()
{
    m_stats->row()->setItems(editorStatItems(m_draft.texts().content, installedAppUiLanguage()));
}

ScriptEditorTexts ScriptEditorScreen::fieldTexts() const
{
    return ScriptEditorTexts{m_title->text(), m_content->toPlainText(), m_description->toPlainText()};
}

void ScriptEditorScreen::onTextsChanged()
{
    if (m_settingTexts)
        return;
    // Read before setTexts() alters the draft; draftChanged() compares it with the state
    // afterwards.
    const bool had = m_draft.hasUnsavedChanges();
    m_draft.setTexts(fieldTexts());
    draftChanged(had);
}

void ScriptEditorScreen::draftChanged(bool hadUnsavedChanges)
{
    refresh();
    // The menu record depends on the verdict only.
    const bool changed = m_draft.hasUnsavedChanges();
    // Typing further into an already changed script leaves the menu alone. Only a flip, in either
    // direction, is announced and renews the record, since Save is in it just while something is
    // unsaved.
    if (changed != hadUnsavedChanges) {
        emit changedStateChanged(changed);
        registerMenuCommands();
    }
}

std::optional<OraScript> ScriptEditorScreen::buildScriptFromForm()
{
    std::optional<OraScript> script = m_draft.buildScript();
    if (!script)
        refresh();
    return script;
}

bool ScriptEditorScreen::saveAndCloseEditor()
{
    const std::optional<OraScript> script = m_draft.saveAndClose();
    // Nothing was stored, so the page stays; refresh() shows missing fields and showSaveFailure()
    // a failed store.
    if (!script) {
        refresh();
        showSaveFailure();
        return false;
    }
    // The menu record goes first, so no command can still point at a page being closed. The script
    // then travels as the pop result to the future openScriptEditor() returned.
    removeMenuRegistration();
    closePage(QVariant::fromValue(*script));
    return true;
}

bool ScriptEditorScreen::saveInPlace()
{
    const bool had = m_draft.hasUnsavedChanges();
    if (!m_draft.saveInPlace()) {
        refresh();
        showSaveFailure();
        return false;
    }
    draftChanged(had);
    return true;
}

// Without a failure text from the draft it stays silent: a missing title or content is told by the
// labels under the fields.
void ScriptEditorScreen::showSaveFailure()
{
    // A failed store must not look like a save: the page says so over the editor.
    if (MessageArea *messages = MessageArea::of(this); messages && !m_draft.saveFailure().isEmpty())
        messages->showMessage(tr("Save failed: %1. Your edits stay in the editor").arg(m_draft.saveFailure()));
}

// The future is true for Discard alone. Save and Exit is carried out here, so it yields false, and
// a caller that wants to go on after it passes followUp; false thus means the caller has nothing
// more to do.
QFuture<bool> ScriptEditorScreen::showDiscardChangesDialog(std::function<void()> followUp)
{
    Completer<bool> answer;
    QPointer<ScriptEditorScreen> self(this);
    whenFinished(askDiscardChanges(this),
                 [answer, self, followUp](QFuture<std::optional<DiscardChangesAnswer>> choice) mutable {
                     const std::optional<DiscardChangesAnswer> chosen = choice.result();
                     answer.complete(chosen == DiscardChangesAnswer::discard);
                     // followUp runs only if the store succeeded. It is posted to qApp because the
                     // page has just been popped and may be gone by then.
                     if (chosen == DiscardChangesAnswer::saveAndExit && self && self->saveAndCloseEditor() && followUp)
                         QTimer::singleShot(0, qApp, followUp);
                 });
    return answer.future();
}

// Answers the navigator's pop guard. True lets the pop go ahead now; false keeps the page, and if
// the user later chooses to discard, the page pops itself through closePage().
bool ScriptEditorScreen::confirmEditorExit()
{
    if (m_draft.mayCloseWithoutAsking()) {
        removeMenuRegistration();
        return true;
    }
    QPointer<ScriptEditorScreen> self(this);
    whenFinished(showDiscardChangesDialog(), [self](QFuture<bool> answer) {
        if (!self || !answer.result())
            return;
        self->removeMenuRegistration();
        self->m_draft.close();
        // The empty value means the page hands no script back, though saves made in place stay
        // stored.
        self->closePage(QVariant());
    });
    return false;
}

// Unlike confirmEditorExit() it does not pop the page, since the whole window is about to go. It
// returns false while the question is open, and the answer starts the close again.
bool ScriptEditorScreen::confirmWindowClose(std::function<void()> closeAgain)
{
    if (m_draft.mayCloseWithoutAsking())
        return true;
    QPointer<ScriptEditorScreen> self(this);
    // Save and Exit closes again through the follow-up once the script is stored.
    whenFinished(showDiscardChangesDialog(closeAgain), [self, closeAgain](QFuture<bool> discard) {
        if (!discard.result())
            return;
        // The draft is closed before closeAgain(), as the repeated close comes back to this guard.
        // closeAgain() runs even if the page has gone, because the user has agreed to the close.
        if (self)
            self->m_draft.close();
        closeAgain();
    });
    return false;
}

void ScriptEditorScreen::importFileIntoEditor()
{
    if (!m_importFile)
        return;
    if (!m_draft.hasUnsavedChanges()) {
        m_importFile();
        return;
    }
    // The document replaces the whole text: unsaved changes go only when the user says so.
    QPointer<ScriptEditorScreen> self(this);
    whenFinished(showDiscardChangesDialog(), [self](QFuture<bool> discard) {
        // The state is checked again because the question is asynchronous. Save and Exit yields
        // false here, so no document is loaded into a page that has just stored its text.
        if (self && discard.result() && self->m_importFile && !self->m_draft.isClosing())
            self->m_importFile();
    });
}

void ScriptEditorScreen::applyImportedDocument(const QString &title, const QString &text)
{
    const ScriptEditorTexts next = m_draft.importDocument(title, text);
    // One edit of the document, so that a single undo brings the previous text back.
    QTextCursor cursor(m_content->document());
    // setPlainText() would clear the undo history; replacing the selected document through a
    // cursor keeps it.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(next.content);
    cursor.endEditBlock();
    if (m_title->text() != next.title)
        m_title->setText(next.title);
    // The content's own signal came while the old title was still in its field, so the draft is
    // given both final texts once more.
    onTextsChanged();
}

// Wraps a command of the menu record found at opening so that it leaves this page first. With
// nothing unsaved it proceeds at once; Discard proceeds after the question, Save and Exit reaches
// the command through followUp, and Continue Editing drops it.
MenuCommand ScriptEditorScreen::guardedMenuCommand(MenuCommand command)
{
    QPointer<ScriptEditorScreen> self(this);
    return [self, command] {
        if (!self)
            return;
        auto proceed = [self, command] {
            Navigator *navigator = self ? Navigator::of(self) : nullptr;
            // The page can have been popped while the question was open; then there is nothing
            // left to close and the command is dropped.
            if (!self || !navigator || !navigator->contains(self))
                return;
            self->removeMenuRegistration();
            self->m_draft.close();
            self->closePage(QVariant());
            // Posted to qApp, so the command starts after the pop and does not depend on this
            // page's lifetime.
            QTimer::singleShot(0, qApp, command);
        };
        if (!self->m_draft.hasUnsavedChanges())
            return proceed();
        whenFinished(self->showDiscardChangesDialog(command), [proceed](QFuture<bool> answer) {
            if (answer.result())
                proceed();
        });
    };
}

void ScriptEditorScreen::registerMenuCommands()
{
    // A page on its way out must not put its commands back after they were removed.
    if (m_draft.isClosing())
        return;
    MenuCommandHandlers record;
    for (MenuSlot slot : {MenuSlot::newScript, MenuSlot::open, MenuSlot::search, MenuSlot::settings}) {
        if (m_openingHandlers.has(slot))
            record.slot(slot) = guardedMenuCommand(m_openingHandlers.slot(slot));
    }
    if (m_draft.hasUnsavedChanges()) {
        QPointer<ScriptEditorScreen> self(this);
        record.onSave = [self] {
            if (self)
                self->saveInPlace();
        };
    }
    m_registered = record;
    m_container.notifier(menuCommandRegistryProvider)->registerMenuCommands(this, record);
    m_menuRegistered = true;
}

void ScriptEditorScreen::removeMenuRegistration()
{
    if (!m_menuRegistered)
        return;
    // Cleared before the call, so later calls and the destructor skip a second removal.
    m_menuRegistered = false;
    m_container.notifier(menuCommandRegistryProvider)->unregisterMenuCommands(this);
}

void ScriptEditorScreen::closePage(const QVariant &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

bool ScriptEditorScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the resize event after the new size is set, so m_body->width() is already current
    // here. The event itself is not swallowed.
    if (watched == m_body && event->type() == QEvent::Resize)
        applyLayout();
    if (watched == m_content && event->type() == QEvent::FocusIn) {
        QPointer<ScriptEditorScreen> self(this);
        TimerScheduler &timers = m_timers ? *m_timers : defaultTimers();
        // Scrolling waits contentFocusDelayMs after the focus arrives. By then the page may be
        // hidden or gone, so both are tested when the timer fires.
        m_focusTimer = timers.singleShot(contentFocusDelayMs, [self] {
            if (self && self->isVisible())
                self->scrollContentIntoView();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptEditorScreen::scrollContentIntoView()
{
    // The nearest scrolling area around the content; none in the wide layout.
    QScrollArea *area = nullptr;
    for (QWidget *w = m_content->parentWidget(); w && w != this; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w); scroll && scroll != m_inspectorScroll) {
            area = scroll;
            break;
        }
    }
    if (!area || !area->widget())
        return;
    QScrollBar *bar = area->verticalScrollBar();
    // Measured in the scrolled widget, so the present scroll position does not matter; the label's
    // height is taken off to keep the caption in view.
    const int contentTop = m_content->mapTo(area->widget(), QPoint(0, 0)).y() - m_contentLabel->height();
    // Leaves 5% of the viewport above the caption: a top of 400 in a viewport 600 high gives 400 -
    // 30 = 370, then limited to the bar's range.
    const int target = qBound(bar->minimum(), contentTop - int(0.05 * area->viewport()->height()), bar->maximum());
    m_lastScrollTarget = target;
    // Made once and reused. The handler keeps the first bar, which stays right because the narrow
    // form's scroll area is the one found each time.
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        m_scrollAnimation->setDuration(contentScrollMs);
        m_scrollAnimation->setEasingCurve(easeOut());
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
                [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    }
    // A repeated focus during a scroll starts from where the bar stands now, so the view does not
    // jump back.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

// Opens the editor on the context's navigator and yields the value the page is popped with.
// Without a navigator no page is made and the result is an empty QVariant at once.
QFuture<QVariant> openScriptEditor(QWidget *context, ProviderContainer &container, ScriptEditorConfig config,
                                   bool imported)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return readyFuture(QVariant());
    // Taken before config is moved into the page.
    const QString name = ScriptEditorScreen::pageNameFor(config, imported);
    auto *page = new ScriptEditorScreen(container, std::move(config));
    // Import File: a picked document replaces the content (and fills an empty title).
    const QPointer<ScriptEditorScreen> editor(page);
    // Picking a document takes time, so the page and the container are held in forms that can be
    // tested rather than plain references.
    const ProviderContainerHandle handle(container);
    page->setImportHandler([editor, handle] {
        if (!editor || !handle)
            return;
        // This is the free function of the same name, not the page's member: it delivers the
        // picked document, and the member has already asked about unsaved text.
        importFileIntoEditor(callingScreenOf(editor, *handle), [editor](const ImportedDocument &document) {
            if (editor)
                editor->applyImportedDocument(document.title, document.text);
        });
    });
    QFuture<QVariant> result = navigator->push(page, name);
    navigator->setPopGuard(page, [page] { return page->confirmEditorExit(); });
    return result;
}
