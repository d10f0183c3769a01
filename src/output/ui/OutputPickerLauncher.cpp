/*
 * Runs one opening of the output picker as a coroutine: it loads the stored preferences, checks
 * that the screen still wants a picker, shows the dialog and waits until it closes. m_open holds
 * the token of the running opening and turns further requests away until then. The launcher can be
 * destroyed during a wait, so its members are used afterwards only once m_alive has been checked.
 */
#include "output/ui/OutputPickerLauncher.h"

#include "core/Log.h"
#include "core/StateError.h"

namespace {
const QString settingsTag = QStringLiteral("Settings");

// Logs a failure and throws it on, so whoever waits for the change still learns of it.
QFuture<void> loggedDesktopsChange(QFuture<void> change)
{
    try {
        co_await change;
    } catch (...) {
        logWarning(QStringLiteral("Set prompter output desktops behavior failed: ") +
                       errorText(std::current_exception()),
                   settingsTag);
        throw;
    }
}
} // namespace

QFuture<void> OutputPickerLauncher::openOutputPicker()
{
    const auto coordinator = m_screen.coordinator ? m_screen.coordinator() : nullptr;
    if (m_open || !m_screen.widget || !m_screen.active() || !coordinator)
        return readyFuture();
    const quint64 token = m_nextToken++;
    // Set before run starts, so a second request during the loading is refused although no dialog
    // exists yet.
    m_open = token;
    return run(coordinator, m_screen.widget, token);
}

void OutputPickerLauncher::refreshClickThrough()
{
    // m_picker turns null by itself when the dialog is deleted.
    if (!m_picker || !m_screen.clickThrough)
        return;
    PrompterOutputPickerConfig config = m_picker->state().config();
    config.clickThrough = m_screen.clickThrough();
    if (config.clickThrough != m_picker->state().config().clickThrough)
        m_picker->state().replaceConfig(std::move(config));
}

QFuture<void> OutputPickerLauncher::run(std::shared_ptr<PrompterOutputMainCoordinator> coordinator,
                                        QPointer<QWidget> widget, quint64 token)
{
    // The launcher may go while the stored status loads: checked after the wait.
    const std::weak_ptr<int> alive = m_alive;
    OutputPickerLauncher *self = this;
    PrompterOutputPickerConfig config;
    // The coordinator's current values come first, so the picker can still open with them if
    // loading fails.
    const PrompterOutputStatus status = coordinator->status();
    config.preferredMode = status.preferredMode;
    config.preferredDisplayName = status.preferredDisplayName;
    config.desktopsBehavior = status.desktopsBehavior;
    std::exception_ptr failure;
    try {
        const auto pending = coordinator->loadOutputStatus();
        const QVariantMap stored = co_await pending;
        const QVariant mode = stored.value(QStringLiteral("preferredMode"));
        // A missing, empty or non-string entry keeps the value taken from the status. The desktops
        // behaviour below is replaced whenever the load succeeds.
        if (mode.typeId() == QMetaType::QString && !mode.toString().isEmpty())
            config.preferredMode = mode.toString();
        const QVariant name = stored.value(QStringLiteral("preferredDisplayName"));
        if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
            config.preferredDisplayName = name.toString();
        // The wire's key for the desktops behaviour.
        config.desktopsBehavior = parseDesktopsBehavior(stored.value(QStringLiteral("spacesBehavior")));
    } catch (...) {
        logWarning(QStringLiteral("Load prompter output status failed: ") + errorText(std::current_exception()),
                   settingsTag);
    }
    if (alive.expired())
        co_return;
    // The wait may have outlasted the screen: no dialog opens if the widget is gone, the exit has
    // started, or the coordinator was exchanged or disposed.
    if (widget && self->m_screen.active() && self->m_screen.coordinator() == coordinator &&
        !coordinator->isDisposed()) {
        // The callbacks hold the coordinator weakly, so copies of the config do not keep it alive.
        // Once it is gone, the display list is empty and the other calls complete at once.
        std::weak_ptr<PrompterOutputMainCoordinator> weak = coordinator;
        config.listDisplays = [weak] {
            const auto c = weak.lock();
            return c ? c->listOutputDisplays() : readyFuture(QList<PrompterOutputDisplay>{});
        };
        config.showFloating = [weak] {
            const auto c = weak.lock();
            return c ? c->showFloatingOutput() : readyFuture();
        };
        config.showExternal = [weak](qint64 id) {
            const auto c = weak.lock();
            return c ? c->showExternalOutput(id) : readyFuture();
        };
        config.closeOutput = [weak] {
            const auto c = weak.lock();
            return c ? c->closePrompterOutput() : readyFuture();
        };
        config.onDesktopsBehaviorChanged = [weak](PrompterDesktopsBehavior behavior) {
            const auto c = weak.lock();
            return loggedDesktopsChange(c ? c->setOutputDesktopsBehavior(behavior) : readyFuture());
        };
        config.clickThrough = self->m_screen.clickThrough ? self->m_screen.clickThrough() : false;
        config.onClickThroughChanged = self->m_screen.setClickThrough;
        try {
            auto *picker = new PrompterOutputPicker(config, widget->window());
            picker->setAttribute(Qt::WA_DeleteOnClose);
            self->m_picker = picker;
            Completer<void> closed;
            QObject::connect(picker, &QDialog::finished, picker, [closed]() mutable { closed.complete(); });
            // open() returns immediately; the wait on finished below keeps this opening marked as
            // running until the dialog closes.
            picker->open();
            const auto pending = closed.future();
            co_await pending;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Checked again because the launcher may have gone while the dialog was open. The mark is
    // cleared before a failure is rethrown, so a failed opening does not block the next one.
    if (!alive.expired() && self->m_open == token)
        self->m_open.reset();
    if (failure)
        std::rethrow_exception(failure);
}
