/*
 * Runs the irreversible deletion of an account behind two confirmations, a ticked box and a typed
 * word. Changes of either input go through refresh(), which derives what is enabled and visible. A
 * click then starts a coroutine: the server deletion first, local clean-up and sign-out if that
 * worked, the result message last. As the dialog can be destroyed during a wait, the coroutine
 * works on copies and reaches the dialog through a QPointer.
 */
#include "account/ui/DeleteAccountDialog.h"

#include "account/AuthProviders.h"
#include "account/ui/AccountExitSteps.h"
#include "account/ui/AccountIcons.h"
#include "core/AsyncSupport.h"
#include "core/ui/CancelFirstFocus.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/MessageArea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// Letters become capitals as they are typed.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // QLineEdit takes back the changed input, so typing "delete" shows "DELETE". Any text is
    // Acceptable, because refresh() decides whether it is the right word and refusing here would
    // block keystrokes.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

DeleteAccountDialog::DeleteAccountDialog(ProviderContainer &container, MessageArea *messenger, QWidget *parent)
    : QDialog(parent), m_container(container), m_messenger(messenger)
{
    setObjectName(QStringLiteral("delete-account-dialog"));
    setModal(true);
    setWindowTitle(tr("Delete Account"));
    setMinimumWidth(440);
    const AppColorScheme colors = accountColorsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(tr("Delete Account"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *warning = new QLabel(tr("This action cannot be undone. Your account and all associated cloud data, "
                                  "including your scripts, will be permanently deleted."),
                               this);
    warning->setObjectName(QStringLiteral("delete-account-warning"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
    layout->addWidget(warning);

    m_acknowledge = new QCheckBox(tr("I understand deletion is irreversible"), this);
    m_acknowledge->setObjectName(QStringLiteral("delete-account-acknowledge"));
    connect(m_acknowledge, &QCheckBox::toggled, this, [this](bool checked) {
        m_isAcknowledged = checked;
        refresh();
    });
    layout->addWidget(m_acknowledge);

    layout->addWidget(new QLabel(tr("Type DELETE to confirm:"), this));
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("delete-account-confirmation"));
    m_confirmation->setPlaceholderText(QStringLiteral("DELETE"));
    m_confirmation->setValidator(new UpperCaseValidator(m_confirmation));
    connect(m_confirmation, &QLineEdit::textChanged, this, [this] { refresh(); });
    layout->addWidget(m_confirmation);

    m_progressRow = new QWidget(this);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new CircularProgressIndicator(m_progressRow);
    m_progress->setFixedSize(18, 18);
    m_progress->setStrokeWidth(2);
    progressLayout->addWidget(m_progress);
    auto *progressText = new QLabel(tr("Deleting account. Please do not close the app..."), m_progressRow);
    progressText->setWordWrap(true);
    progressLayout->addWidget(progressText, 1);
    layout->addWidget(m_progressRow);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("delete-account-cancel"));
    // Neither button is auto-default, so Enter in the text field does not press Delete.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &DeleteAccountDialog::reject);
    m_delete = new QPushButton(tr("Delete Permanently"), this);
    m_delete->setObjectName(QStringLiteral("delete-account-confirm"));
    m_delete->setAutoDefault(false);
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                       " padding: 6px 16px; }"
                       "QPushButton:disabled { background: %2; color: %3; }")
            .arg(colors.error.name(), colors.divider.name(), colors.secondaryText.name()));
    connect(m_delete, &QPushButton::clicked, this, [this] { onDeleteAccountConfirmed(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_delete);
    layout->addLayout(actions);
    CancelFirstFocus::install(this, m_cancel);
    // Needs the widgets above and sets the start state: Delete disabled, progress row hidden.
    refresh();
}

// Derives the state of the controls from the box, the typed word and m_isDeleting. With the box
// ticked, "DELET" leaves Delete disabled and the final E enables it; unticking disables it again.
// During a deletion the inputs are locked too, so they cannot be changed halfway.
void DeleteAccountDialog::refresh()
{
    const bool typed = m_confirmation->text().trimmed().toUpper() == QLatin1String("DELETE");
    m_acknowledge->setEnabled(!m_isDeleting);
    m_confirmation->setEnabled(!m_isDeleting);
    m_cancel->setEnabled(!m_isDeleting);
    m_delete->setEnabled(m_isAcknowledged && !m_isDeleting && typed);
    m_progressRow->setVisible(m_isDeleting);
}

// QDialog sends both Escape and the window's close button here, so ignoring the call during a
// deletion keeps the dialog open. accept() takes another way, which lets the finished deletion
// close it.
void DeleteAccountDialog::reject()
{
    if (!m_isDeleting)
        QDialog::reject();
}

QFuture<void> DeleteAccountDialog::onDeleteAccountConfirmed()
{
    // Also stops a second run, since refresh() disables the button before the first wait.
    if (!m_delete->isEnabled())
        co_return;
    // After a co_await the dialog may be destroyed, so its members are then reached through self.
    // tr() is static and stays usable.
    const QPointer<DeleteAccountDialog> self(this);
    const ProviderContainerHandle container = m_container;
    // The dialog may be gone by the end: keep what the messages need.
    const QPointer<MessageArea> messenger = m_messenger;
    const QPointer<QWidget> screen = m_screen;
    // Tells "opened without a screen" from "the screen was destroyed meanwhile", as the QPointer
    // is null in both cases.
    const bool forScreen = !m_screen.isNull();
    // With a screen, its visibility decides and shown is ignored; without one, shown decides. If
    // the screen is destroyed during the wait, forScreen is true and screen is null, so nothing is
    // shown.
    const auto show = [messenger, screen, forScreen](const QString &message, bool shown) {
        if (!messenger || (forScreen && (!screen || !screen->isVisible())) || (!forScreen && !shown))
            return;
        messenger->showMessage(message);
    };
    m_isDeleting = true;
    refresh();

    std::optional<QString> refusal;
    try {
        const QFuture<void> deleted = container->read(authServiceProvider)->deleteAccountOnServer();
        co_await deleted;
    } catch (...) {
        refusal = errorText(std::current_exception());
    }
    if (refusal) {
        // Reported wherever the dialog went; nothing local is touched.
        show(tr("Delete account failed: ") + *refusal, true);
        if (self && self->isVisible()) {
            self->m_isDeleting = false;
            self->refresh();
        }
        co_return;
    }

    // Follows the server's yes, since clearing local data first would lose it when the server
    // refuses. Failures come back as texts and do not stop the sign-out.
    const QFuture<QStringList> cleanup = runAccountCleanupSteps(container);
    const QStringList failures = co_await cleanup;
    try {
        const QFuture<void> signedOut = container->read(authServiceProvider)->signOutEverywhere();
        co_await signedOut;
    } catch (...) {
        // The account is gone on the server; the local session has ended either way.
    }
    // Read before accept(), which hides the dialog and would make isVisible() false for the
    // message below.
    const bool shown = self && self->isVisible();
    if (shown) {
        self->m_isDeleting = false;
        self->accept();
    }
    show(failures.isEmpty()
             ? tr("Account deleted.")
             : tr("Account deleted, but some local data could not be cleared: ") + failures.join(QStringLiteral("; ")),
         shown);
}

DeleteAccountDialog *openDeleteAccountDialog(ProviderContainer &container, MessageArea *messenger, QWidget *context)
{
    // Parented to the window and not to context itself, so the dialog survives a context widget
    // that is removed during the deletion.
    auto *dialog = new DeleteAccountDialog(container, messenger, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

DeleteAccountDialog *showDeleteAccountDialog(ProviderContainer &container, QWidget *settingsScreen)
{
    DeleteAccountDialog *dialog = openDeleteAccountDialog(container, MessageArea::of(settingsScreen), settingsScreen);
    // Early enough although the dialog is already open: m_screen is first read when Delete is
    // clicked.
    dialog->m_screen = settingsScreen;
    return dialog;
}
