#pragma once
// The delete-account dialog: an acknowledgement box and the typed word DELETE enable
// "Delete Permanently", which deletes the account on the server, clears the local data
// step by step and signs out. Modal; it cannot be dismissed while the deletion runs.
//
// The desktop settings window opens it with its own message area, which outlives the
// dialog; the settings screen opens it through showDeleteAccountDialog, whose messages
// show only while that screen is still shown.
#include "core/ProviderContainerHandle.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>

class CircularProgressIndicator;
class MessageArea;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DeleteAccountDialog : public QDialog
{
    Q_OBJECT
public:
    // messenger: where the outcome shows (the settings window's message area).
    DeleteAccountDialog(ProviderContainer &container, MessageArea *messenger, QWidget *parent = nullptr);

    bool isAcknowledged() const { return m_isAcknowledged; }
    bool isDeleting() const { return m_isDeleting; }
    QCheckBox *acknowledgeBox() const { return m_acknowledge; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Deletes the account on the server; a refusal is reported and changes nothing. Then
    // the clean-up steps and the sign-out; the dialog closes with the result message.
    QFuture<void> onDeleteAccountConfirmed();

public slots:
    void reject() override;

private:
    friend DeleteAccountDialog *showDeleteAccountDialog(ProviderContainer &container, QWidget *settingsScreen);
    void refresh();

    // Parented to the main window, which outlives the app's container.
    ProviderContainerHandle m_container;
    QPointer<MessageArea> m_messenger;
    // Set for the settings screen's variant: messages need it still shown.
    QPointer<QWidget> m_screen;
    bool m_isAcknowledged = false;
    bool m_isDeleting = false;
    QCheckBox *m_acknowledge = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QWidget *m_progressRow = nullptr;
    CircularProgressIndicator *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
};

// The settings screen's form: opens the dialog over the screen's window and deletes it once closed.
DeleteAccountDialog *showDeleteAccountDialog(ProviderContainer &container, QWidget *settingsScreen);
// The desktop settings window's form: the same, with that window's message area.
DeleteAccountDialog *openDeleteAccountDialog(ProviderContainer &container, MessageArea *messenger, QWidget *context);
