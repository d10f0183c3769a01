/*
 * Joins a teleprompter session and its screen to the coordinator of the output window. Output
 * commands come in through callbacks that act on the session, the settings or the picker; display
 * state, locale and close requests go out through the coordinator, and its status changes come
 * back to onStatus(). The callbacks hold the session and the link weakly, so they do not prolong
 * either life. dispose() clears m_coordinator, after which the methods that need it do nothing.
 */
#include "output/ui/PrompterOutputScreenLink.h"

#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "core/ui/MessageArea.h"
#include "library/ScriptProviders.h"
#include "output/ui/OutputNoticeDisplay.h"
#include "output/ui/OutputPickerLauncher.h"
#include "settings/SettingsStore.h"
#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/session/SessionScriptKey.h"
#include "teleprompter/session/TeleprompterSession.h"

#include <QCoreApplication>

namespace {
const QString outputLinkTag = QStringLiteral("Settings");

// Callers drop the returned future, so this is where a failure ends: in the log. The parameters
// are taken by value because they must survive the suspension.
QFuture<void> logFailure(QFuture<void> operation, QString prefix)
{
    try {
        co_await operation;
    } catch (...) {
        logWarning(prefix + errorText(std::current_exception()), outputLinkTag);
    }
}

// Like logFailure(), but also tells the user. The message area is held by QPointer since the
// screen may be gone before the close has finished.
QFuture<void> closeShowingFailure(QFuture<void> operation, QPointer<MessageArea> messages)
{
    try {
        co_await operation;
    } catch (...) {
        logWarning(QStringLiteral("Close prompter output failed: ") + errorText(std::current_exception()),
                   outputLinkTag);
        if (messages)
            messages->showMessage(QCoreApplication::translate("PrompterOutput", "Couldn’t change prompter output"));
    }
}

OutputSnapshotSettings outputSettings(const AppSettings &settings)
{
    // Filled by position, so the values must keep to the field order of OutputSnapshotSettings.
    // The opacity is passed as a percentage, not as a fraction.
    return {settings.alwaysShowChrome, double(settings.floatingPrompterBackgroundOpacityPercent),
            settings.floatingOutputBodyPassthrough};
}

// The screen's answers to the output window's commands.
PrompterOutputActions sessionOutputActions(ProviderContainer &container, std::weak_ptr<TeleprompterSession> session,
                                           std::function<QFuture<void>()> showOutputPicker)
{
    // The session is locked anew for each command, and one that has ended makes play and rewind do
    // nothing. The container is captured by reference and has to outlive these actions.
    PrompterOutputActions actions;
    actions.playPause = [session] {
        const auto s = session.lock();
        return s ? s->toggleVoiceFollow() : readyFuture();
    };
    actions.rewind = [session] {
        if (const auto s = session.lock())
            s->rewindPrompter();
    };
    // The settings of the moment of the command, not of the screen's last build.
    actions.fontIncrease = [&container] {
        setPrompterFontSize(container, container.read(settingsProvider).fontSize + prompterFontStep);
    };
    actions.fontDecrease = [&container] {
        setPrompterFontSize(container, container.read(settingsProvider).fontSize - prompterFontStep);
    };
    actions.showOutputPicker = std::move(showOutputPicker);
    actions.chromeAlwaysShow = [&container] { container.notifier(settingsProvider)->toggleAlwaysShowChrome(); };
    actions.mirrorToggle = [&container] { toggleMirrorFromPrompter(container); };
    actions.manualSync = [&container](qint64 charIndex) { syncFromOutputCommand(container, charIndex); };
    return actions;
}
} // namespace

std::shared_ptr<PrompterOutputScreenLink>
PrompterOutputScreenLink::createForSession(ProviderContainer &container, std::weak_ptr<TeleprompterSession> session,
                                           QWidget *screen)
{
    // The actions need the link (the picker) and the link needs the coordinator they go into.
    auto self = std::make_shared<std::weak_ptr<PrompterOutputScreenLink>>();
    // self is a shared box holding a weak pointer, empty until the link is stored in it below.
    // Commands and statuses that come earlier find no link and are dropped. A strong pointer would
    // form a cycle, as the link owns the coordinator that owns these callbacks.
    PrompterOutputActions actions = sessionOutputActions(container, session, [self] {
        const auto link = self->lock();
        return link && link->m_picker ? link->m_picker->openOutputPicker() : readyFuture();
    });
    auto coordinator =
        PrompterOutputMainCoordinator::create(container.read(engineMessengerProvider), std::move(actions),
                                              scheduleAfterFrameOn(container.read(frameSchedulerProvider)));
    auto link = std::make_shared<PrompterOutputScreenLink>(coordinator, [self](const PrompterOutputStatus &status) {
        if (const auto l = self->lock())
            l->onStatus(status);
    });
    *self = link;
    link->m_container = &container;
    link->m_containerAlive = container.aliveToken();
    link->m_screen = screen;
    const std::weak_ptr<PrompterOutputMainCoordinator> weakCoordinator = coordinator;
    link->m_picker = std::make_unique<OutputPickerLauncher>(OutputPickerLauncher::Screen{
        screen,
        [self] {
            // Null after dispose() as well as after the link's end, so the picker must ask for it
            // each time it is needed.
            const auto l = self->lock();
            return l ? l->m_coordinator : nullptr;
        },
        [session] {
            // A screen that is on its way out counts as gone, even though its session still
            // exists.
            const auto s = session.lock();
            return s && s->isScreenMounted() && !s->isScreenExiting();
        },
        [&container] { return container.read(settingsProvider).floatingOutputBodyPassthrough; },
        [&container](bool enabled) {
            // Turns an exception from the setter into a failed future, so the picker meets errors
            // in one form only.
            try {
                container.notifier(settingsProvider)->setFloatingOutputBodyPassthrough(enabled);
            } catch (...) {
                return failedFuture(std::current_exception());
            }
            return readyFuture();
        }});
    // An open picker shows click-through changed elsewhere (the output window's shortcut).
    link->m_clickThroughWatch =
        container.listen(settingsProvider, [self](const AppSettings &previous, const AppSettings &next) {
            // The listener runs on any settings change; comparing old and new keeps the others
            // away from the picker.
            const auto l = self->lock();
            if (l && l->m_picker && previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough)
                l->m_picker->refreshClickThrough();
        });
    return link;
}

ProviderOverride screenPrompterOutputOverride()
{
    // Makes the container build this link wherever a session asks for its output coordinator.
    return prompterOutputCoordinatorFactoryProvider.overrideWithValue(PrompterOutputCoordinatorFactory(
        [](ProviderContainer &container, std::weak_ptr<TeleprompterSession> session,
           TeleprompterSessionHost &host) -> std::shared_ptr<PrompterOutputCoordinator> {
            // The teleprompter screen is the session's host; a host that is no widget gets no picker.
            return PrompterOutputScreenLink::createForSession(container, std::move(session),
                                                              dynamic_cast<QWidget *>(&host));
        }));
}

PrompterOutputScreenLink::PrompterOutputScreenLink(std::shared_ptr<PrompterOutputMainCoordinator> coordinator,
                                                   NoticeListener notice)
    : m_coordinator(std::move(coordinator))
{
    // A null coordinator is allowed and gives a link that does nothing. The listener's id is kept
    // for its removal in dispose().
    if (m_coordinator && notice)
        m_noticeListener = m_coordinator->addStatusListener(std::move(notice));
}

PrompterOutputScreenLink::~PrompterOutputScreenLink()
{
    // When a shared pointer held the link, weak pointers to it have already expired here, so the
    // callbacks from createForSession() ignore whatever the close sets off.
    detachPrompterOutput();
}

void PrompterOutputScreenLink::pushPrompterStateToOutput(const OutputSnapshotSource &state,
                                                         const std::optional<OraScript> &script,
                                                         const OutputSnapshotSettings &settings)
{
    // Without a script there is no key or title to send, so the output keeps what it last
    // received.
    if (!m_coordinator || !script)
        return;
    m_coordinator->updateOutputFromPrompter(state, settings, sessionScriptKey(*script), script->title);
}

void PrompterOutputScreenLink::pushPrompterStateToOutput(const PrompterDisplayState &state)
{
    // m_container is a plain pointer, so its alive token has to be tested before it is used. A
    // link made by the constructor alone has no container and stops here.
    if (!m_coordinator || !m_container || m_containerAlive.expired())
        return;
    const std::optional<OraScript> script = m_container->read(selectedScriptProvider);
    if (!script)
        return;
    pushPrompterStateToOutput(m_sources.build(state), script, outputSettings(m_container->read(settingsProvider)));
}

void PrompterOutputScreenLink::sendPrompterOutputLocale(const QString &appLanguage)
{
    if (m_coordinator)
        m_coordinator->sendPrompterOutputLocale(appLanguage);
}

QFuture<void> PrompterOutputScreenLink::closePrompterOutput()
{
    // The first call starts the close and later ones share its future, even if it failed or the
    // link has been disposed of since.
    if (!m_closeFuture)
        m_closeFuture = m_coordinator ? m_coordinator->closePrompterOutput() : readyFuture();
    return *m_closeFuture;
}

void PrompterOutputScreenLink::dispose()
{
    // Dropped first, so settings changes no longer reach the picker. The picker is then ended with
    // done(), because its reject() refuses while an action is busy.
    m_clickThroughWatch = {};
    // The picker sits on the main window: it goes with the screen.
    if (PrompterOutputPicker *picker = m_picker ? m_picker->picker() : nullptr)
        picker->done(QDialog::Rejected);
    // Emptied before anything is torn down, so a call that comes back in during the teardown, or a
    // second dispose(), finds no coordinator and returns.
    const auto coordinator = std::exchange(m_coordinator, nullptr);
    if (!coordinator)
        return;
    // Removed before the coordinator is disposed of, so statuses from its shutdown raise no notice
    // on the screen.
    coordinator->removeStatusListener(std::exchange(m_noticeListener, 0));
    coordinator->dispose();
}

void PrompterOutputScreenLink::detachPrompterOutput()
{
    if (!m_coordinator)
        return;
    // A close that closePrompterOutput() has already started is not repeated; its caller holds the
    // future. dispose() follows at once without waiting for the result. Once detached, the
    // destructor's call returns at the first test.
    if (!m_closeFuture)
        logFailure(closePrompterOutput(), QStringLiteral("Close prompter output failed: "));
    dispose();
}

void PrompterOutputScreenLink::resetFloatingFromPrompter()
{
    if (m_coordinator)
        logFailure(m_coordinator->resetOutputFloatingPosition(),
                   QStringLiteral("Reset prompter output floating position failed: "));
}

void PrompterOutputScreenLink::closeOutputFromPrompter(QWidget *screen)
{
    if (!m_coordinator)
        return;
    QPointer<MessageArea> messages = screen ? MessageArea::of(screen) : nullptr;
    // Goes to the coordinator directly rather than through closePrompterOutput(), whose stored
    // future would allow a single close in the link's life. Here the output can be opened and
    // closed repeatedly.
    closeShowingFailure(m_coordinator->closePrompterOutput(), messages);
}

PrompterOutputControlState PrompterOutputScreenLink::outputControlState() const
{
    if (!m_coordinator)
        return {};
    // The fields are open, floating and unresponsive, in that order. Any mode other than closed
    // counts as open, so an output that is open but not floating gives true, false and the notice
    // flag.
    const PrompterOutputMode mode = m_coordinator->status().mode;
    return {mode != PrompterOutputMode::closed, mode == PrompterOutputMode::floating, m_notices.unresponsive()};
}

void PrompterOutputScreenLink::openOutputPicker(QWidget *screen)
{
    if (!m_picker)
        return;
    // Moves the picker to the new screen before opening it. A null screen keeps the one already
    // set.
    if (screen && screen != m_screen) {
        m_screen = screen;
        m_picker->setWidget(screen);
    }
    m_picker->openOutputPicker();
}

void PrompterOutputScreenLink::onStatus(const PrompterOutputStatus &status)
{
    if (!m_coordinator)
        return;
    // m_notices persists from one status to the next, and outputControlState() reads its
    // unresponsive flag. The callback lets the listener refresh its controls from there.
    showOutputNotice(m_notices, status, m_screen, [this] {
        if (m_controlListener)
            m_controlListener();
    });
}
