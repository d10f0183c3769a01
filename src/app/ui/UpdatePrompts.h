#pragma once
// The update check as the user meets it: the automatic check after the home's first frame
// (silent unless there is a newer release), the "Check for Updates" button, the update dialog
// (Later / Direct Download / Open Download Page) and opening a download link.
#include "app/update/AppRelease.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>

// "A newer build is available: 1.4.0 (build 28). You can download it now or dismiss this prompt."
QString updateDialogBody(const AppRelease &release);

// Keys: "update-dialog", buttons "update-dialog-later", "update-dialog-direct-download",
// "update-dialog-open-page". Finishes when the dialog closes.
QFuture<void> showUpdateDialog(QWidget *context, const AppRelease &release);

// Opens an http or https address in the browser. Anything else (release addresses are outside
// input), or a launch that fails, shows "Unable to open the download link." for 4 s.
void openDownloadLink(QWidget *context, const QString &address);

// The button's flow: up to date, the dialog, or the failure as a message.
QFuture<void> checkForUpdatesManually(QPointer<QWidget> context);

// The check after the first frame: the dialog only when there is a newer release; failures go
// to the debug log (transient network failures not even there).
QFuture<void> runAutomaticUpdateCheck(QPointer<QWidget> host);
