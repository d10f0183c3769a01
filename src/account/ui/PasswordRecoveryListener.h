#pragma once
// Wraps the home: when the backend client reports a password-recovery sign-in
// (the link of a reset e-mail), asks for a new password in the Reset Password
// dialog, never more than one at a time.
#include "account/AuthTypes.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <memory>

class AuthClient;
class QLabel;
class QLineEdit;
class QPushButton;

class ResetPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks auth to store the new password; page shows the success message.
    ResetPasswordDialog(std::shared_ptr<AuthClient> auth, QWidget *page, QWidget *parent = nullptr);

    QLineEdit *newPasswordField() const { return m_newPassword; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString errorText() const;
    bool isSubmitting() const { return m_isSubmitting; }

    QFuture<void> submitNewPassword();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslate();
    void setSubmitting(bool submitting);
    void setErrorText(const QString &text);

    std::shared_ptr<AuthClient> m_auth;
    QPointer<QWidget> m_page;
    bool m_isSubmitting = false;
    QLabel *m_title = nullptr;
    QLabel *m_newPasswordLabel = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLabel *m_confirmationLabel = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

class PasswordRecoveryListener : public QWidget
{
    Q_OBJECT
public:
    // Without an auth client, the backend client's (when start-up has made it). Without a child
    // (nullptr) until setChild: what it holds can then be built where it will stay.
    explicit PasswordRecoveryListener(QWidget *child, std::shared_ptr<AuthClient> auth = nullptr,
                                      QWidget *parent = nullptr);
    ~PasswordRecoveryListener() override;

    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);
    bool isDialogShowing() const { return m_isDialogShowing; }
    ResetPasswordDialog *dialog() const { return m_dialog; }
    void showPasswordResetDialog();

private:
    QWidget *m_child = nullptr;
    std::shared_ptr<AuthClient> m_auth;
    int m_subscription = 0;
    bool m_isDialogShowing = false;
    QPointer<ResetPasswordDialog> m_dialog;
};
