/*
 * Turns a password-recovery event into a dialog that stores a new password. The listener
 * subscribes to its auth client in the constructor and opens a ResetPasswordDialog when the event
 * arrives. The dialog checks the input, awaits updatePassword in a coroutine, and either closes
 * with a message shown on the listener or stays open with the error. Both share ownership of the
 * auth client but can be destroyed separately, so each refers to the other through a QPointer.
 */
#include "account/ui/PasswordRecoveryListener.h"

#include "account/AuthClient.h"
#include "account/BackendClient.h"
#include "account/ui/AccountMessages.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/ui/MessageArea.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ResetPasswordDialog::ResetPasswordDialog(std::shared_ptr<AuthClient> auth, QWidget *page, QWidget *parent)
    : QDialog(parent), m_auth(std::move(auth)), m_page(page)
{
    setObjectName(QStringLiteral("reset-password-dialog"));
    setModal(true);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("reset-title"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    const auto field = [&](QLabel *&label, QLineEdit *&edit, const QString &name) {
        label = new QLabel(this);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;")); // "•"
        edit->setMinimumHeight(36);
        layout->addWidget(label);
        layout->addWidget(edit);
    };
    field(m_newPasswordLabel, m_newPassword, QStringLiteral("reset-new-password"));
    field(m_confirmationLabel, m_confirmation, QStringLiteral("reset-confirm-password"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("reset-error"));
    m_error->setStyleSheet(QStringLiteral("color: #B3261E;"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("reset-cancel"));
    m_cancel->setFlat(true);
    // Push buttons in a dialog are auto-default unless told otherwise; a focused Cancel would then
    // take Enter away from Confirm.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("reset-confirm"));
    m_confirm->setDefault(true);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton#reset-confirm { background: palette(highlight); color: "
                                            "palette(highlighted-text); border: none; border-radius: 16px; "
                                            "padding: 8px 20px; }"
                                            "QPushButton#reset-confirm:disabled { background: palette(mid); }"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { submitNewPassword(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    retranslate();
}

// Sets the fixed texts from the current language and from m_isSubmitting, so it serves both a
// language change and setSubmitting. The error label is left out: a message already showing keeps
// the language it was written in.
void ResetPasswordDialog::retranslate()
{
    setWindowTitle(tr("Reset Password"));
    m_title->setText(windowTitle());
    m_newPasswordLabel->setText(tr("New Password"));
    m_confirmationLabel->setText(tr("Confirm New Password"));
    m_cancel->setText(tr("Cancel"));
    m_confirm->setText(m_isSubmitting ? tr("Submitting...") : tr("Confirm"));
}

void ResetPasswordDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ResetPasswordDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog like Cancel, which is disabled while submitting.
    if (event->key() == Qt::Key_Escape && m_isSubmitting)
        return;
    QDialog::keyPressEvent(event);
}

QString ResetPasswordDialog::errorText() const
{
    // isHidden() looks at the label's own flag, whereas isVisible() would also be false while the
    // dialog itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ResetPasswordDialog::setErrorText(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void ResetPasswordDialog::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    m_cancel->setEnabled(!submitting);
    m_confirm->setEnabled(!submitting);
    retranslate();
}

// Checks the fields, then awaits the update with both buttons disabled. A failed update ends as
// text in the dialog rather than as an exception in the returned future.
QFuture<void> ResetPasswordDialog::submitNewPassword()
{
    // The dialog can be deleted during the await. These locals live in the coroutine frame, so the
    // client stays alive and the deletion can be noticed afterwards.
    QPointer<ResetPasswordDialog> shown(this);
    const auto auth = m_auth;
    const QString password = m_newPassword->text(); // as typed, not trimmed
    // size() counts UTF-16 units: "abc12" gives 5 and is refused, "abc123" gives 6 and passes. Two
    // empty fields are reported as too short, not as a mismatch, because this check comes first.
    if (password.size() < 6) {
        setErrorText(tr("Password must be at least 6 characters"));
        co_return;
    }
    if (m_confirmation->text() != password) {
        setErrorText(tr("Passwords do not match"));
        co_return;
    }
    setSubmitting(true);
    setErrorText(QString());
    // The exception is kept instead of handled in the catch, so that success and failure both pass
    // the check of shown before any member is touched.
    std::exception_ptr failure;
    try {
        const QFuture<AuthUser> update = auth->updatePassword(password);
        co_await update;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    if (!failure) {
        // Copied out before accept(), which emits finished and so schedules the dialog's deletion;
        // the message then needs nothing from the dialog.
        QPointer<QWidget> page = m_page;
        accept();
        if (page)
            showAccountMessage(page, tr("Password updated. Please sign in with your new password."));
        co_return;
    }
    // A failure that authExceptionMessage has a text for shows that text alone; another gets the
    // general prefix. The :: is needed because the member errorText() hides the free function.
    if (const auto message = authExceptionMessage(failure))
        setErrorText(*message);
    else
        setErrorText(tr("Update failed: ") + ::errorText(failure));
    // Enables the buttons again for another try; the fields still hold what was typed.
    setSubmitting(false);
}

PasswordRecoveryListener::PasswordRecoveryListener(QWidget *child, std::shared_ptr<AuthClient> auth, QWidget *parent)
    : QWidget(parent), m_auth(std::move(auth))
{
    setObjectName(QStringLiteral("PasswordRecoveryListener"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    if (!m_auth && isBackendClientInitialized())
        m_auth = backendClient().sharedAuth();
    // With no client there is nothing to subscribe to: the widget then only hosts its child, and
    // showPasswordResetDialog returns at once.
    if (!m_auth)
        return;
    // The client is shared and may outlive this widget, so its callbacks hold a guarded pointer
    // instead of this.
    QPointer<PasswordRecoveryListener> self(this);
    m_subscription = m_auth->onAuthStateChange(
        [self](const AuthStateEvent &event) {
            if (event.event != AuthChangeEvent::passwordRecovery)
                return;
            debugLogSink(QStringLiteral("[Auth][Recovery] Received passwordRecovery event"));
            if (self)
                self->showPasswordResetDialog();
        },
        filterNetworkErrors({}));
    // A link that could not be used says so over the home, readable by the presenter.
    m_auth->setLinkFailureListener([self](const QString &message) {
        if (!self)
            return;
        const QString text = tr("This link could not be used: %1").arg(message);
        // Looked up for each message, since setChild may add the area after construction. The area
        // with this name is preferred, then the first one found; with neither, the message is
        // dropped.
        if (auto *messages = self->findChild<MessageArea *>(QStringLiteral("desktop-scripts-messenger")))
            messages->showMessage(text);
        else if (auto *any = self->findChild<MessageArea *>())
            any->showMessage(text);
    });
}

// Takes a child once: null is ignored, and so is a second widget after the first has been set.
void PasswordRecoveryListener::setChild(QWidget *child)
{
    if (!child || m_child)
        return;
    m_child = child;
    layout()->addWidget(child);
}

PasswordRecoveryListener::~PasswordRecoveryListener()
{
    // A client is present here only if the constructor registered both callbacks, so both are
    // withdrawn.
    if (m_auth) {
        m_auth->removeAuthStateListener(m_subscription);
        m_auth->setLinkFailureListener({});
    }
}

void PasswordRecoveryListener::showPasswordResetDialog()
{
    // The flag is set before the dialog is built and cleared by its finished signal, so a second
    // event in between opens nothing.
    if (m_isDialogShowing || !m_auth)
        return;
    m_isDialogShowing = true;
    // Parented to the window, so that it outlives a listener that goes away meanwhile.
    auto *dialog = new ResetPasswordDialog(m_auth, this, window());
    m_dialog = dialog;
    QPointer<PasswordRecoveryListener> self(this);
    // The dialog is the connection's context, not the listener, so it still deletes itself when
    // the listener has gone first.
    connect(dialog, &QDialog::finished, dialog, [self, dialog] {
        dialog->deleteLater();
        if (self)
            self->m_isDialogShowing = false;
    });
    dialog->open();
}
