#pragma once
// The wrappers the start-up gate puts around the home. Each shows its one
// child unchanged; their background duties arrive with the account, update
// and import features.
#include "core/Providers.h"
#include "library/CallingScreen.h"

#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ImportedTextFlow;
class ServiceImportClient;
class ServiceImportDrain;

class PassThroughWrapper : public QWidget
{
public:
    // Without a child (nullptr) until setChild: the home can then be built where it will stay.
    PassThroughWrapper(const QString &name, QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Called on each paint of the wrapper or of its child (the child usually covers the wrapper,
    // so its paint is what marks a drawn frame).
    virtual void framePainted() {}

private:
    QWidget *m_child = nullptr;
};

// Outermost: reacts to password-recovery sign-ins; the account's.
#include "account/ui/PasswordRecoveryListener.h"
#include "account/ui/SyncLifecycleObserver.h"

// One automatic update check after the first frame, at most once per host.
class UpdateCheckHost : public PassThroughWrapper
{
public:
    explicit UpdateCheckHost(QWidget *child, QWidget *parent = nullptr);
    bool checkScheduled() const { return m_checkScheduled; }
    // The automatic check once it has started (tests wait on it).
    std::optional<QFuture<void>> automaticCheck() const { return m_check; }

protected:
    void framePainted() override;

private:
    bool m_checkScheduled = false;
    std::optional<QFuture<void>> m_check;
};

// Picks up text queued through the system's services menu: drains the host's queue once after
// its first frame and whenever the host announces a new manifest, and again when a deferred
// import may go on (a session ended, the script list arrived).
class ShareImportHost : public PassThroughWrapper
{
public:
    explicit ShareImportHost(QWidget *child, QWidget *parent = nullptr);
    ~ShareImportHost() override;

    // Where its messages go (the page's message area); until set they go to the debug log.
    void setMessageSink(std::function<void(const SnackMessage &)> sink);
    // Replaces the context of each import (tests: editor opener, timers). Before start().
    void setFlowFactory(std::function<ImportedTextFlow()> factory);
    // Installs the announcement handler and the watchers. Runs by itself on the first show when
    // the window carries a provider container.
    void start(ProviderContainer &container);
    ServiceImportDrain *queue() const { return m_queue.get(); }

protected:
    bool event(QEvent *event) override;
    void framePainted() override;

private:
    void showMessage(const SnackMessage &message);

    ProviderContainer *m_container = nullptr;
    std::function<void(const SnackMessage &)> m_messageSink;
    std::function<ImportedTextFlow()> m_flowFactory;
    std::shared_ptr<ServiceImportClient> m_client;
    std::shared_ptr<ServiceImportDrain> m_queue;
    std::vector<ProviderSubscription> m_watches;
    bool m_drainedAfterFirstFrame = false;
};

// Shows the start-up notices (startupNoticesProvider) once, after the first frame, as one
// message that stays until the user dismisses it.
class StartupNoticeHost : public PassThroughWrapper
{
public:
    // show(text, dismissLabel) puts up the message.
    using Show = std::function<void(const QString &text, const QString &dismissLabel)>;
    StartupNoticeHost(QWidget *child, Show show, QWidget *parent = nullptr);

protected:
    void framePainted() override;

private:
    Show m_show;
    bool m_shown = false;
};

// PasswordRecoveryListener(SyncLifecycleObserver(UpdateCheckHost(StartupNoticeHost(ShareImportHost(home))))),
// made empty: the gate puts them in place first and then builds the home into the innermost.
// With the application's style sheet every widget moved under a new parent is styled again, with
// all it holds, so the home is built where it stays and styled once.
struct HomeWrapping {
    QWidget *outermost = nullptr;
    PassThroughWrapper *innermost = nullptr;
};
HomeWrapping wrapHome();
