#pragma once
// What the Cloud Sync settings do once the user has agreed to cloud sync or confirmed the
// deletion of the cloud data. Each handler closes its dialog first (accept() for a QDialog)
// and reports in the message area around page, captured before any wait; 4 s snack bars.
//
//   connect(agree, &QPushButton::clicked, dialog, [&container, dialog, page] {
//       enableCloudSyncAndSync(container, dialog, page);
//   });
#include "core/ProviderContainerHandle.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

// "Agree & Enable" of the consent dialog: turns cloud sync on and saves it, then runs one
// forced sync. A failed save turns it off again and shows "Error: " and the error; a failed
// first run shows "Cloud sync is on, but the first sync failed: <error>. It will retry
// automatically." Success shows nothing.
QFuture<void> onEnableCloudSync(ProviderContainerHandle container, QPointer<QWidget> dialog, QPointer<QWidget> page);
// The desktop settings window's form of the same handler.
QFuture<void> enableCloudSyncAndSync(ProviderContainerHandle container, QPointer<QWidget> dialog,
                                     QPointer<QWidget> page);

// "Confirm" of the Delete Cloud Data dialog: deletes the signed-in user's rows on the
// backend, then turns cloud sync off; shows "Cloud data deleted successfully", or "Error: "
// and the error (the setting then stays as it was). Both only while page is still shown.
QFuture<void> onDeleteCloudData(ProviderContainerHandle container, QPointer<QWidget> dialog, QPointer<QWidget> page);
