/*
 * Runs the resume sync for the child it wraps, from two triggers: the auth state first becoming
 * known and the app resuming. The constructor hooks up both when it has a container, and the
 * destructor takes the resume callback off again.
 */
#include "account/ui/SyncLifecycleObserver.h"

#include "account/AuthProviders.h"
#include "account/SyncController.h"

#include <QPointer>
#include <QVBoxLayout>

SyncLifecycleObserver::SyncLifecycleObserver(QWidget *child, ProviderContainer *container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("SyncLifecycleObserver"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    if (!container)
        return;

    m_resume = container->read(appResumeSourceProvider);
    m_resumeId = m_resume->onResumed([this] { onSyncLifecycleChanged(Qt::ApplicationActive); });
    // The first check waits until the auth state is known (a failed state ends it).
    const auto checkWhenKnown = [this](const AsyncValue<AuthStateEvent> &state) {
        // False means keep waiting; an error returns true without a check.
        if (state.isLoading())
            return false;
        if (state.hasValue())
            runCheck();
        return true;
    };
    if (!checkWhenKnown(container->read(authStateChangesProvider))) {
        m_firstAuthEvent =
            container->listen(authStateChangesProvider, [this, checkWhenKnown](const AsyncValue<AuthStateEvent> &,
                                                                               const AsyncValue<AuthStateEvent> &next) {
                // Queued so that the subscription is not closed from inside its own callback; with
                // this as context, the call is dropped if the observer is destroyed first.
                if (checkWhenKnown(next))
                    QMetaObject::invokeMethod(
                        this, [this] { m_firstAuthEvent.close(); }, Qt::QueuedConnection);
            });
    }
}

void SyncLifecycleObserver::setChild(QWidget *child)
{
    // The first child stays: a null or a second widget is ignored.
    if (!child || m_child)
        return;
    m_child = child;
    layout()->addWidget(child);
}

SyncLifecycleObserver::~SyncLifecycleObserver()
{
    // Null without a container; otherwise the callback captures this and must not outlive it.
    if (m_resume)
        m_resume->remove(m_resumeId);
}

void SyncLifecycleObserver::onSyncLifecycleChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive && m_container)
        runCheck();
}

void SyncLifecycleObserver::runCheck()
{
    m_container->read(cloudSyncControllerProvider)->runResumeSyncOnce();
}
