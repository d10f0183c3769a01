/*
 * Runs a frameless modal text editor whose saving is asynchronous and whose closing is guarded.
 * Keys and buttons lead to the two save methods, which hand the field's text to the configured
 * onSave and return to the dialog through a guarded pointer, because it may be gone when the
 * future finishes. Whether edits are unsaved is derived by comparing the field with m_savedText,
 * and updateStatus() redraws the icon and buttons from that and m_isSaving. Close requests meet in
 * requestClose(), which asks about unsaved text first. On first show the caret is placed, and the
 * scroll follows two event-loop turns later.
 */
#include "library/ui/QuickScriptEditor.h"

#include "core/AsyncSupport.h"
#include "core/ui/AppTheme.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/CloseGuards.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageArea.h"
#include "library/QuickEditText.h"
#include "library/ui/DiscardChangesDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QColor pendingColor(0xF5, 0x7C, 0x00);
const QColor savedColor(0x2E, 0x7D, 0x32);
} // namespace

// m_config is declared before m_savedText, so the saved text is copied from the config already
// moved into the dialog and not from the emptied argument. The signals are connected after the
// field is filled, so loading the text does not count as an edit.
QuickScriptEditorDialog::QuickScriptEditorDialog(QuickScriptEditorOptions config, QWidget *parent)
    : QDialog(parent), m_config(std::move(config)), m_savedText(m_config.initialText)
{
    setObjectName(QStringLiteral("quick-script-editor"));
    // Frameless, but named for the desktop's window lists and assistive technology.
    setWindowTitle(m_config.headerTitle);
    setModal(true);
    // Quitting and closing the main window ask as closing this editor does, then close again.
    addCloseGuard(this, [self = QPointer<QuickScriptEditorDialog>(this)](std::function<void()> closeAgain) {
        // True lets the outer close go on: the dialog is gone or hidden, the user has already
        // agreed, or nothing is unsaved. Otherwise the retry is kept in m_closeAgain and false
        // holds the close until the question is answered.
        if (!self || !self->isVisible() || self->m_leaveConfirmed || !self->editorHasUnsavedChanges())
            return true;
        self->m_closeAgain = std::move(closeAgain);
        self->requestClose();
        return false;
    });
    // std::exchange empties m_closeAgain, so a kept retry runs once. It is posted to qApp rather
    // than called here, so it starts after the dialog has finished closing and still runs if the
    // dialog is deleted meanwhile.
    connect(this, &QDialog::finished, this, [this] {
        if (std::function<void()> again = std::exchange(m_closeAgain, {}))
            QTimer::singleShot(0, qApp, again);
    });
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    const qint64 length = m_config.initialText.size();
    // Without an anchor the selection is 0: the first line with text.
    m_scrollTarget = m_config.anchorIndex
                         ? *m_config.anchorIndex
                         : QuickEdit::sentenceStartBefore(m_config.initialSelection, m_config.initialText);
    m_scrollTarget = std::clamp<qint64>(m_scrollTarget, 0, length);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_messages = new MessageArea(nullptr, this);
    outer->addWidget(m_messages);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("quick-editor-title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setMinimumWidth(40);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("quick-editor-status"));
    header->addWidget(m_status);
    column->addLayout(header);

    m_fieldLabel = new QLabel(m_config.fieldLabel);
    m_fieldLabel->setObjectName(QStringLiteral("quick-editor-field-label"));
    QPalette labelPalette = m_fieldLabel->palette();
    QColor hint = labelPalette.color(QPalette::WindowText);
    hint.setAlphaF(0.7f);
    labelPalette.setColor(QPalette::WindowText, hint);
    m_fieldLabel->setPalette(labelPalette);
    column->addWidget(m_fieldLabel);
    m_field = new QTextEdit;
    m_field->setObjectName(QStringLiteral("quick-editor-field"));
    m_field->setAcceptRichText(false);
    m_field->setLineWrapMode(QTextEdit::WidgetWidth);
    // With no document margin, the space around the text comes from the style sheet alone: 12 px
    // of padding and 1 px of border on each side, 26 px together, which is fieldTextInset.
    m_field->document()->setDocumentMargin(0);
    m_field->setStyleSheet(QStringLiteral("QTextEdit#quick-editor-field { border: 1px solid palette(mid); "
                                          "border-radius: 4px; padding: 16px 12px; background: palette(base); }"));
    m_field->setPlainText(m_config.initialText);
    m_field->installEventFilter(this);
    column->addWidget(m_field, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(m_config.cancelLabel);
    m_cancel->setObjectName(QStringLiteral("quick-editor-cancel"));
    m_cancel->setFlat(true);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(m_config.saveLabel);
    m_save->setObjectName(QStringLiteral("quick-editor-save"));
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(88);
    // Disabled (nothing to save), the label stays readable: the text colour, faint, on a faint fill.
    const QColor text = colorSchemeOf(this).text;
    const auto faint = [&text](double alpha) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(text.red()).arg(text.green()).arg(text.blue()).arg(alpha);
    };
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text);"
                       " border: none; border-radius: 18px; padding: 8px 20px; }"
                       "QPushButton:disabled { background: %1; color: %2; }")
            .arg(faint(0.12), faint(0.6)));
    m_saveProgress = new CircularProgressIndicator(m_save);
    m_saveProgress->setFixedSize(18, 18);
    m_saveProgress->hide();
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    m_messages->setContent(content);

    connect(m_cancel, &QPushButton::clicked, this, [this] { requestClose(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveQuickEditAndClose(); });
    connect(m_field, &QTextEdit::textChanged, this, [this] { updateStatus(); });
    updateStatus();
    placeOverParent();
}

QuickScriptEditorDialog::~QuickScriptEditorDialog() = default;

bool QuickScriptEditorDialog::editorHasUnsavedChanges() const
{
    return m_field->toPlainText() != m_savedText;
}

void QuickScriptEditorDialog::updateStatus()
{
    const bool unsaved = editorHasUnsavedChanges();
    m_status->setPixmap(materialIconPixmap(unsaved ? QStringLiteral("save") : QStringLiteral("check_circle"),
                                           unsaved ? pendingColor : savedColor, 22, devicePixelRatioF()));
    m_status->setToolTip(unsaved ? tr("Pending Save") : tr("Saved"));
    m_title->setText(
        m_title->fontMetrics().elidedText(m_config.headerTitle, Qt::ElideRight, qMax(40, m_title->width())));
    // During a save both buttons are off and the label gives way to the progress ring. The field
    // stays editable.
    m_cancel->setEnabled(!m_isSaving);
    m_save->setEnabled(!m_isSaving && unsaved);
    m_save->setText(m_isSaving ? QString() : m_config.saveLabel);
    m_saveProgress->setVisible(m_isSaving);
    m_saveProgress->move((m_save->width() - 18) / 2, (m_save->height() - 18) / 2);
}

void QuickScriptEditorDialog::setSaving(bool saving)
{
    m_isSaving = saving;
    updateStatus();
}

// Sizes the dialog from the window it belongs to, or from 1024 x 768 at the origin without a
// parent. That area gives a width of min(680, 944) = 680 and a height of min(537, 704) = 537,
// placed at x 172 and y 115. The floors of 200 x 160 keep a tiny host from producing an unusable
// or negative size.
void QuickScriptEditorDialog::placeOverParent()
{
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = host ? host->geometry() : QRect(0, 0, 1024, 768);
    const int width = std::min(maxWidth, area.width() - 2 * horizontalMargin);
    const int height = std::min(int(area.height() * maxHeightShare), area.height() - 2 * verticalMargin);
    resize(std::max(width, 200), std::max(height, 160));
    move(area.x() + (area.width() - this->width()) / 2, area.y() + (area.height() - this->height()) / 2);
}

void QuickScriptEditorDialog::applySelection()
{
    QTextCursor cursor = m_field->textCursor();
    const qint64 length = m_field->toPlainText().size();
    cursor.setPosition(int(std::clamp<qint64>(m_config.initialSelection, 0, length)));
    m_field->setTextCursor(cursor);
}

void QuickScriptEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applySelection();
    QPointer<QuickScriptEditorDialog> self = this;
    // After the first frame: focus and selection, then after the next one the scroll.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        self->m_field->setFocus(Qt::OtherFocusReason);
        self->applySelection();
        // Placing the caret can itself scroll the field, so the wanted scroll comes one event-loop
        // turn later and has the last word.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->scrollToTarget();
        });
    });
}

double QuickScriptEditorDialog::textOffsetOf(qint64 position) const
{
    // The field's own text layout: its lines are broken at the width the text really has (the
    // field's width less its padding and border, and less a scroll bar while one shows).
    QTextDocument *document = m_field->document();
    // characterCount() includes the closing paragraph separator, so "abc" counts 4 and the last
    // valid position is 3.
    position = std::clamp<qint64>(position, 0, qMax(0, document->characterCount() - 1));
    const QTextBlock block = document->findBlock(int(position));
    if (!block.isValid())
        return 0;
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(int(position - block.position())) : QTextLine();
    return blockRect.top() + (line.isValid() ? line.y() : 0);
}

void QuickScriptEditorDialog::scrollToTarget()
{
    if (!isVisible() || m_field->width() - fieldTextInset <= 0)
        return;
    QScrollBar *bar = m_field->verticalScrollBar();
    const double offset = textOffsetOf(m_scrollTarget);
    bar->setValue(std::clamp(int(std::lround(offset)), 0, bar->maximum()));
}

// Returns true when the key was used. Only Ctrl is tested for S and Return, so extra modifiers
// such as Shift do not matter; Enter must also come from the keypad.
bool QuickScriptEditorDialog::handleKey(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (!control)
        return false;
    if (event->key() == Qt::Key_S) {
        saveQuickEdit();
        return true;
    }
    if (event->key() == Qt::Key_Return ||
        (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier))) {
        saveQuickEditAndClose();
        return true;
    }
    return false;
}

// Must name the same keys as handleKey(): a key missing here could be taken by a menu shortcut
// before its key press arrives.
static bool isEditorKey(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::ControlModifier) &&
           (event->key() == Qt::Key_S || event->key() == Qt::Key_Return ||
            (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier)));
}

bool QuickScriptEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::ShortcutOverride && isEditorKey(static_cast<QKeyEvent *>(event))) {
            // The editor's keys, not the menu's shortcuts nor the field's own.
            event->accept();
            // An accepted override makes Qt deliver the key as an ordinary KeyPress, which comes
            // back to this filter and goes to handleKey().
            return true;
        }
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QuickScriptEditorDialog::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        return;
    // Esc is handled by the base class, which calls reject() and so arrives at requestClose().
    QDialog::keyPressEvent(event);
}

void QuickScriptEditorDialog::closeEvent(QCloseEvent *event)
{
    if (m_leaveConfirmed || !editorHasUnsavedChanges()) {
        // The base handler calls reject(), which is requestClose() here; with nothing to ask, that
        // ends the dialog at once.
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    requestClose();
}

void QuickScriptEditorDialog::closeWith(bool result)
{
    done(result ? QDialog::Accepted : QDialog::Rejected);
}

void QuickScriptEditorDialog::requestClose()
{
    if (!editorHasUnsavedChanges() || m_leaveConfirmed) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    // A second question must not open over the first, and a running save decides by its own
    // result. Cancel is disabled then, but Esc can still arrive here.
    if (m_isSaving || m_askingToLeave)
        return;
    m_askingToLeave = true;
    QPointer<QuickScriptEditorDialog> self = this;
    askDiscardChanges(this).then(this, [self](std::optional<DiscardChangesAnswer> answer) {
        if (!self)
            return;
        self->m_askingToLeave = false;
        // No answer or a wish to keep editing also withdraws the pending quit, so a later ordinary
        // close does not quit the application.
        if (!answer || *answer == DiscardChangesAnswer::continueEditing)
            self->m_closeAgain = {}; // Cancel: the app keeps running
        if (!self->isVisible() || !answer)
            return;
        switch (*answer) {
        case DiscardChangesAnswer::discard:
            // The text still differs from m_savedText, so this flag is what lets the later checks
            // pass without asking again.
            self->m_leaveConfirmed = true;
            self->closeWith(false);
            break;
        case DiscardChangesAnswer::saveAndExit:
            // m_closeAgain is kept: a successful store closes the dialog, and its finished signal
            // then starts the pending close.
            self->saveQuickEditAndClose();
            break;
        case DiscardChangesAnswer::continueEditing:
            break;
        }
    });
}

void QuickScriptEditorDialog::showSaveFailure()
{
    m_messages->showMessage(tr("Save failed: unknown_error. Your edits stay in the editor"));
}

void QuickScriptEditorDialog::saveQuickEditAndClose()
{
    // Without unsaved edits nothing is stored and the dialog stays open.
    if (m_isSaving || !editorHasUnsavedChanges())
        return;
    setSaving(true);
    QPointer<QuickScriptEditorDialog> self = this;
    whenFinished(m_config.onSave(m_field->toPlainText()), [self](QFuture<bool> stored) {
        if (!self)
            return;
        bool ok = false;
        // result() rethrows the exception of a failed future. A failure of either kind leaves ok
        // false, so the dialog stays open with the text.
        try {
            ok = stored.result();
        } catch (...) {
            if (self->isVisible())
                self->showSaveFailure();
        }
        if (!self->isVisible())
            return;
        self->setSaving(false);
        if (ok) {
            // m_savedText is not updated on this path, so the flag marks the text as settled
            // before the dialog closes.
            self->m_leaveConfirmed = true;
            self->closeWith(true);
        }
    });
}

QFuture<bool> QuickScriptEditorDialog::saveQuickEdit()
{
    if (m_isSaving || !editorHasUnsavedChanges())
        return readyFuture(false);
    setSaving(true);
    // The copy is what gets stored. Letters typed during the save are not in it, so afterwards the
    // field differs from m_savedText and still shows as pending.
    const QString text = m_field->toPlainText();
    // The caller's future is completed on each path of the callback, even when the dialog is gone,
    // so a waiting caller is not left hanging.
    Completer<bool> done;
    QPointer<QuickScriptEditorDialog> self = this;
    whenFinished(m_config.onSave(text), [self, text, done](QFuture<bool> stored) mutable {
        bool ok = false;
        try {
            ok = stored.result();
        } catch (...) {
            if (self) {
                if (self->isVisible())
                    self->showSaveFailure();
                self->setSaving(false);
            }
            done.complete(false);
            return;
        }
        if (self) {
            if (ok && self->isVisible())
                self->m_savedText = text;
            self->setSaving(false);
        }
        done.complete(ok);
    });
    return done.future();
}

void QuickScriptEditorDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
