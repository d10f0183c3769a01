/*
 * Puts nested single-child widgets around the home and takes their paint events as the sign that a
 * frame is being drawn. On the first usable paint each host sets a flag and queues its job with a
 * zero timer, so the update check, the waiting imports and the start-up notices run after the
 * paint and not inside it. ShareImportHost also keeps an import queue, which announcements and
 * provider changes set going again. wrapHome() builds the chain empty; the home is added later
 * through setChild() on the innermost.
 */
#include "app/ui/HomeWrappers.h"

#include "app/ImportGate.h"
#include "app/ui/AppMain.h"
#include "app/ui/UpdatePrompts.h"
#include "core/EngineMessengerProvider.h"
#include "core/Log.h"
#include "core/StartupNotices.h"
#include "core/ui/MessageArea.h"
#include "library/ScriptProviders.h"
#include "library/documents/ServiceImportClient.h"
#include "library/documents/ServiceImportDrain.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PassThroughWrapper::PassThroughWrapper(const QString &name, QWidget *child, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

// Takes one child for good. Null and any second widget are ignored, so the event filter is
// installed once; adding the child to the layout also makes the wrapper its parent.
void PassThroughWrapper::setChild(QWidget *child)
{
    if (!child || m_child)
        return;
    m_child = child;
    layout()->addWidget(child);
    child->installEventFilter(this);
}

// The hook runs before the paint itself is handled, and one frame may call it twice, for the
// wrapper and for its child. Overrides therefore need a flag and must put real work off. The event
// is passed on in either case, so drawing is unchanged.
bool PassThroughWrapper::event(QEvent *event)
{
    if (event->type() == QEvent::Paint)
        framePainted();
    return QWidget::event(event);
}

bool PassThroughWrapper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::Paint)
        framePainted();
    return QWidget::eventFilter(watched, event);
}

UpdateCheckHost::UpdateCheckHost(QWidget *child, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("UpdateCheckHost"), child, parent)
{
}

void UpdateCheckHost::framePainted()
{
    // A paint without a container leaves the flag unset, so a later paint tries again.
    if (m_checkScheduled || !providerContainerOf(this))
        return;
    m_checkScheduled = true;
    QTimer::singleShot(0, this, [this] { m_check = runAutomaticUpdateCheck(this); });
}

ShareImportHost::ShareImportHost(QWidget *child, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("ShareImportHost"), child, parent)
{
}

// The watches go first, so no provider change starts a retry during the teardown. The handler is
// removed explicitly because the client is shared with the queue and may live longer than this
// host.
ShareImportHost::~ShareImportHost()
{
    m_watches.clear();
    if (m_client)
        m_client->removeHandler();
}

void ShareImportHost::setMessageSink(std::function<void(const SnackMessage &)> sink)
{
    m_messageSink = std::move(sink);
}

void ShareImportHost::setFlowFactory(std::function<ImportedTextFlow()> factory)
{
    m_flowFactory = std::move(factory);
}

void ShareImportHost::showMessage(const SnackMessage &message)
{
    if (m_messageSink)
        m_messageSink(message);
    else
        logDebug(message.text, QStringLiteral("ShareImport"));
}

void ShareImportHost::start(ProviderContainer &container)
{
    // m_container doubles as the started flag, so a second call changes nothing.
    if (m_container)
        return;
    m_container = &container;
    m_client = std::make_shared<ServiceImportClient>(container.read(engineMessengerProvider));
    // The factory is copied here, so one set after start() has no effect. The message sink
    // differs: it is looked up in showMessage() each time and may be set later.
    std::function<ImportedTextFlow()> newFlow = m_flowFactory;
    if (!newFlow)
        newFlow = [container = &container] { return newImportedTextFlow(*container); };
    CallingScreen host{this, &container, [this](const SnackMessage &message) { showMessage(message); }};
    m_queue = std::make_shared<ServiceImportDrain>(host, m_client, newFlow);

    // The queue is given the client, and the client gets this handler. A shared pointer in the
    // handler could keep both alive in a circle; the weak one lets the queue go.
    const std::weak_ptr<ServiceImportDrain> weakQueue = m_queue;
    m_client->setServiceImportAvailableHandler([weakQueue]() -> QFuture<void> {
        if (const std::shared_ptr<ServiceImportDrain> queue = weakQueue.lock())
            return queue->drainServiceImports();
        return QFuture<void>();
    });
    // The values are ignored, since any change is reason enough to try again. The auto parameters
    // let one closure serve providers of different types.
    const auto retry = [weakQueue](const auto &, const auto &) {
        if (const std::shared_ptr<ServiceImportDrain> queue = weakQueue.lock())
            queue->retryPendingImports();
    };
    m_watches.push_back(container.listen(videoRecordingProvider, retry));
    m_watches.push_back(container.listen(prompterBusyFlagProvider, retry));
    m_watches.push_back(container.listen(prompterOnScreenOwnerProvider, retry));
    m_watches.push_back(container.listen(speechRecognitionStateProvider, retry));
    m_watches.push_back(container.listen(scriptsProvider, retry));
}

// A widget is shown before it is painted, so the queue is normally ready for the first frame. If
// no container is found yet, the next show tries again.
bool ShareImportHost::event(QEvent *event)
{
    if (event->type() == QEvent::Show && !m_container) {
        if (ProviderContainer *container = providerContainerOf(this))
            start(*container);
    }
    return PassThroughWrapper::event(event);
}

void ShareImportHost::framePainted()
{
    // Text queued while the app was closed is picked up once the first frame is drawn.
    if (!m_container || m_drainedAfterFirstFrame)
        return;
    m_drainedAfterFirstFrame = true;
    // start() sets the container and the queue together, so the check above covers m_queue as
    // well.
    QTimer::singleShot(0, this, [this] { m_queue->drainServiceImports(); });
}

StartupNoticeHost::StartupNoticeHost(QWidget *child, Show show, QWidget *parent)
    : PassThroughWrapper(QStringLiteral("StartupNoticeHost"), child, parent), m_show(std::move(show))
{
}

void StartupNoticeHost::framePainted()
{
    ProviderContainer *container = providerContainerOf(this);
    if (m_shown || !container)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this, container] {
        QStringList texts;
        // Each notice is a function that yields its text only now. Two notices reading "A." and
        // "B." appear as the single message "A. B."; with none, nothing is shown.
        for (const std::function<QString()> &text : container->read(startupNoticesProvider)->take())
            texts.append(text());
        if (!texts.isEmpty())
            m_show(texts.join(QLatin1Char(' ')), QCoreApplication::translate("StartupNotices", "OK"));
    });
}

// Built from the inside out. The home does not exist yet, so its message area is searched for at
// each message; until it is found, messages go to the log.
HomeWrapping wrapHome()
{
    auto *shareImport = new ShareImportHost(nullptr);
    // Import messages and notices show over the script area, in the home's own message area.
    const QPointer<QWidget> page(shareImport);
    const auto homeMessages = [page] {
        return page ? page->findChild<MessageArea *>(QStringLiteral("desktop-scripts-messenger")) : nullptr;
    };
    shareImport->setMessageSink([homeMessages](const SnackMessage &message) {
        if (MessageArea *area = homeMessages())
            area->showMessage(message.text, message.actionLabel, message.action);
        else
            logDebug(message.text, QStringLiteral("ShareImport"));
    });
    // The start is busy and the user is told only this once: the notice stays until dismissed.
    auto *notices = new StartupNoticeHost(shareImport, [homeMessages](const QString &text, const QString &dismiss) {
        if (MessageArea *area = homeMessages())
            area->showMessage(text, dismiss, {}, true);
        else
            logWarning(text);
    });
    auto *outermost =
        new PasswordRecoveryListener(new SyncLifecycleObserver(new UpdateCheckHost(notices), rootProviderContainer()));
    return HomeWrapping{outermost, shareImport};
}
