#pragma once
// The dialogs of the Cloud Sync settings (the settings window's block and the settings screen's
// rows). Each opens over the page and deletes itself once closed.
class ActionDialog;
class ProviderContainer;
class QWidget;

// "Enable Cloud Sync": the policy link, Cancel, and Agree & Enable. Keys
// "settings-cloud-sync-consent-*".
ActionDialog *showCloudSyncConsentDialog(ProviderContainer &container, QWidget *page);
// Turning the Cloud Sync switch on asks for consent first; off turns it off at once.
void onCloudSyncSwitchChanged(ProviderContainer &container, QWidget *page, bool on);
// "Delete Cloud Data" with Cancel and Confirm.
ActionDialog *showDeleteCloudDataDialog(ProviderContainer &container, QWidget *page);
