#pragma once
// The four wrappers the start-up gate puts around the home. Each shows its one
// child unchanged; their background duties arrive with the account, update
// and import features.
#include <QWidget>

class PassThroughWrapper : public QWidget {
public:
    PassThroughWrapper(const QString &name, QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};

// Outermost: reacts to password-recovery sign-ins; the account's.
#include "account/ui/PasswordRecoveryListener.h"

// Runs the once-per-resume sync.
class AutoSyncHost : public PassThroughWrapper {
public:
    explicit AutoSyncHost(QWidget *child, QWidget *parent = nullptr);
};

// One automatic update check after the first frame.
class UpdateCheckHost : public PassThroughWrapper {
public:
    explicit UpdateCheckHost(QWidget *child, QWidget *parent = nullptr);
};

// Picks up text queued through the system's services menu.
class ShareImportHost : public PassThroughWrapper {
public:
    explicit ShareImportHost(QWidget *child, QWidget *parent = nullptr);
};

// PasswordRecoveryListener(AutoSyncHost(UpdateCheckHost(ShareImportHost(home)))).
QWidget *wrapHome(QWidget *home);
