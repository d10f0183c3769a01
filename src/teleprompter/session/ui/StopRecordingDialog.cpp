/*
 * Builds a confirmation dialog that deletes itself and returns a future at once instead of
 * blocking in a nested event loop. Both buttons lead to the dialog's finished signal, and
 * destruction without closing is caught by destroyed; the two handlers complete the same answer,
 * which is true only for an accepted result.
 */
#include "teleprompter/session/ui/StopRecordingDialog.h"

#include "core/AsyncSupport.h"
#include "core/ui/CancelFirstFocus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The texts keep the translation context of the screen that first showed them.
QFuture<bool> askToStopRecording(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("prompter-stop-recording-dialog"));
    dialog->setWindowTitle(QCoreApplication::translate("TeleprompterScreen", "Stop recording?"));
    dialog->setWindowModality(Qt::WindowModal);
    // The function keeps no pointer to the dialog: closing frees it, and a parent that goes first
    // takes it along.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QCoreApplication::translate("TeleprompterScreen", "Stop recording?"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    // Scaled from the label's own font, so a 10 pt font gives a 12 pt title.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);
    auto *message = new QLabel(
        QCoreApplication::translate("TeleprompterScreen", "The current video will be saved. Stop recording now?"),
        dialog);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel =
        buttons->addButton(QCoreApplication::translate("TeleprompterScreen", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("prompter-stop-recording-cancel"));
    QPushButton *confirm =
        buttons->addButton(QCoreApplication::translate("TeleprompterScreen", "Confirm"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("prompter-stop-recording-confirm"));
    column->addWidget(buttons);
    CancelFirstFocus::install(dialog, cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    Completer<bool> answer;
    // After an ordinary close this handler runs first and the destroyed one follows, so the first
    // completion has to stand; otherwise Confirm would end as false.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) mutable { answer.complete(result == QDialog::Accepted); });
    // Closed with its page, it answers too: the stop waiting for it ends rather than stays pending.
    QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(false); });
    // Opened last, once both handlers that complete the answer are connected.
    dialog->open();
    return answer.future();
}
