#pragma once
// The sign-out dialog: asks whether the local scripts go too ("Also clear local
// scripts", checked at first), then signs out. Modal; while the sign-out runs its
// controls are disabled and it cannot be dismissed. A failure keeps it open with the
// error's text; it closes itself after a sign-out.
#include "core/ProviderContainerHandle.h"

#include <QDialog>
#include <QFuture>
#include <optional>

class CircularProgressIndicator;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QPushButton;

class SignOutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SignOutDialog(ProviderContainer &container, QWidget *parent = nullptr);

    bool clearLocalOnSignOut() const { return m_clearLocalOnSignOut; }
    bool isSigningOut() const { return m_isSigningOut; }
    std::optional<QString> signOutError() const { return m_signOutError; }
    QCheckBox *clearLocalBox() const { return m_clearLocal; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Analytics (failures ignored), then the local scripts (cleared, or detached from the
    // account), then the sign-out of every provider; closes the dialog when it is done.
    QFuture<void> performSignOut();

public slots:
    void reject() override;

private:
    void refresh();

    // Parented to the main window, which outlives the app's container.
    ProviderContainerHandle m_container;
    bool m_clearLocalOnSignOut = true;
    bool m_isSigningOut = false;
    std::optional<QString> m_signOutError;
    QCheckBox *m_clearLocal = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    CircularProgressIndicator *m_progress = nullptr;
};

// Opens the dialog over context's window (window-modal) and deletes it once it closes.
SignOutDialog *showSignOutDialog(ProviderContainer &container, QWidget *context);
