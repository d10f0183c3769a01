/*
 * Asks for confirmation, then signs the user out after either clearing the local scripts or
 * detaching them from the account. The choice, the running state and the last error are members,
 * and refresh() derives the widgets' state from them, so a change to the running state or the
 * error must be followed by refresh() unless the dialog closes. performSignOut is a coroutine that
 * drives those changes; while it runs, reject() is blocked and the controls are disabled.
 */
#include "account/ui/SignOutDialog.h"

#include "account/AuthProviders.h"
#include "account/ScriptSyncService.h"
#include "account/ui/AccountExitSteps.h"
#include "account/ui/AccountIcons.h"
#include "core/AsyncSupport.h"
#include "core/ui/CancelFirstFocus.h"
#include "core/ui/CircularProgressIndicator.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SignOutDialog::SignOutDialog(ProviderContainer &container, QWidget *parent) : QDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("sign-out-dialog"));
    setModal(true);
    setWindowTitle(tr("Sign Out"));
    setMinimumWidth(420);
    const AppColorScheme colors = accountColorsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(tr("Sign Out"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto *question = new QLabel(tr("Are you sure you want to sign out?"), this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto *hint =
        new QLabel(tr("Recommended when switching accounts to avoid data conflicts. (Your cloud data is safe)"), this);
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    hint->setFont(small);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    layout->addWidget(hint);

    // The box in front of a title and a subtitle; clicking the texts toggles it too.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_clearLocal = new QCheckBox(this);
    m_clearLocal->setObjectName(QStringLiteral("sign-out-clear-local"));
    m_clearLocal->setChecked(true);
    row->addWidget(m_clearLocal, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *boxTitle = new QLabel(tr("Also clear local scripts (Cloud data kept)"), this);
    boxTitle->setWordWrap(true);
    boxTitle->setBuddy(m_clearLocal);
    auto *boxSubtitle = new QLabel(tr("Remove all scripts from this device. Cloud data will remain safe."), this);
    boxSubtitle->setWordWrap(true);
    boxSubtitle->setFont(small);
    boxSubtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    texts->addWidget(boxTitle);
    texts->addWidget(boxSubtitle);
    row->addLayout(texts, 1);
    layout->addLayout(row);
    // The box was ticked before this connection existed, so that tick does not reach
    // m_clearLocalOnSignOut; the member's own starting value has to agree with it.
    connect(m_clearLocal, &QCheckBox::toggled, this, [this](bool checked) { m_clearLocalOnSignOut = checked; });

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("sign-out-error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
    layout->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("sign-out-cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &SignOutDialog::reject);
    m_confirm = new QPushButton(tr("Confirm"), this);
    m_confirm->setObjectName(QStringLiteral("sign-out-confirm"));
    // Keeps the button from shrinking when refresh() empties its label to make room for the ring.
    m_confirm->setMinimumWidth(96);
    // A child of the button, outside any layout, so refresh() has to position it by hand.
    m_progress = new CircularProgressIndicator(m_confirm);
    m_progress->setFixedSize(20, 20);
    m_progress->setStrokeWidth(2);
    connect(m_confirm, &QPushButton::clicked, this, [this] { performSignOut(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    layout->addLayout(actions);
    CancelFirstFocus::install(this, m_cancel);
    refresh();
}

void SignOutDialog::refresh()
{
    m_clearLocal->setEnabled(!m_isSigningOut);
    m_cancel->setEnabled(!m_isSigningOut);
    m_confirm->setEnabled(!m_isSigningOut);
    // The ring takes the label's place while the sign-out runs.
    m_confirm->setText(m_isSigningOut ? QString() : tr("Confirm"));
    // Centres the 20-pixel ring: in a button of 96 by 32 it lands at x = 38, y = 6. It is worked
    // out on each refresh because the button has no final size yet when the constructor calls
    // this.
    m_progress->move((m_confirm->width() - 20) / 2, (m_confirm->height() - 20) / 2);
    m_progress->setVisible(m_isSigningOut);
    m_error->setText(m_signOutError.value_or(QString()));
    m_error->setVisible(m_signOutError.has_value());
}

// Cancel, Escape and the window's close button all end up here, so this one check keeps the dialog
// open until the sign-out has an outcome.
void SignOutDialog::reject()
{
    if (!m_isSigningOut)
        QDialog::reject();
}

// Runs one sign-out at a time; a call during a running one returns without effect. Failures of the
// sign-out steps are shown in the dialog and do not reach the returned future.
QFuture<void> SignOutDialog::performSignOut()
{
    if (m_isSigningOut)
        co_return;
    // Taken before the first await, because the dialog may be deleted while the coroutine is
    // suspended. Until self has been checked, the code after that point uses these locals and no
    // members.
    const QPointer<SignOutDialog> self(this);
    const ProviderContainerHandle container = m_container;
    const bool clearLocal = m_clearLocalOnSignOut;
    m_isSigningOut = true;
    m_signOutError.reset();
    refresh();
    try {
        captureAccountExit(*container, QStringLiteral("user_signed_out"));
    } catch (...) {
        // Analytics never stand in the way of a sign-out.
    }
    // Local scripts are dealt with first, and detaching is awaited to its end before
    // signOutEverywhere starts. If clearing or detaching throws, the sign-out call is skipped and
    // the error is reported like one from the sign-out itself.
    std::optional<QString> failure;
    try {
        if (clearLocal) {
            container->read(scriptRepositoryProvider)->clearLocalScripts();
        } else {
            const QFuture<void> detached = container->read(syncServiceProvider)->detachLocalScriptsFromAccount();
            co_await detached;
        }
        const QFuture<void> signedOut = container->read(authServiceProvider)->signOutEverywhere();
        co_await signedOut;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // A dialog that was deleted or hidden meanwhile has nowhere to show the outcome, so neither
    // accept() nor the error is applied.
    if (!self || !self->isVisible())
        co_return;
    if (!failure) {
        self->m_isSigningOut = false;
        self->accept();
        co_return;
    }
    // The running flag is cleared before refresh(), which then enables the controls and shows the
    // error, so the user can try again or cancel.
    self->m_isSigningOut = false;
    self->m_signOutError = failure;
    self->refresh();
}

// Returns as soon as the dialog is open, without waiting for an answer. The dialog deletes itself
// on closing, so a caller that keeps the pointer needs a QPointer. A null context gives a dialog
// without a parent.
SignOutDialog *showSignOutDialog(ProviderContainer &container, QWidget *context)
{
    auto *dialog = new SignOutDialog(container, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Replaces the application-wide modality from the constructor's setModal(true), so only the
    // parent's window chain is blocked.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}
