#pragma once
// Placed around the home screen once start-up has succeeded: one sync check as
// soon as the auth state is known, and one on every return to the foreground
// (each at most every 300 s, through the sync controller).
#include "core/Providers.h"

#include <QWidget>
#include <memory>

class AppResumeSource;

class SyncLifecycleObserver : public QWidget
{
public:
    // Without a container (no engine yet) it only holds the child. Without a child (nullptr) until
    // setChild: what it holds can then be built where it will stay.
    SyncLifecycleObserver(QWidget *child, ProviderContainer *container, QWidget *parent = nullptr);
    ~SyncLifecycleObserver() override;

    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);

    // The observer's hook: a resume starts the check, other states do nothing.
    void onSyncLifecycleChanged(Qt::ApplicationState state);

private:
    void runCheck();

    QWidget *m_child = nullptr;
    ProviderContainer *m_container;
    std::shared_ptr<AppResumeSource> m_resume;
    int m_resumeId = 0;
    ProviderSubscription m_firstAuthEvent;
};
