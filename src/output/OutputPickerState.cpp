/*
 * Keeps what the output picker shows and runs the configured callbacks behind it. Loading, output
 * actions and the two switches start their callback through started and take its result through
 * afterwards, so a thrown exception and a failed future end in the same failure branch. State
 * changes are announced with changed, and closeRequested follows only a successful action.
 */
#include "output/OutputPickerState.h"

#include "core/AsyncSupport.h"

#include <QPointer>

QList<PrompterOutputDisplay> offeredOutputDisplays(const QList<PrompterOutputDisplay> &displays,
                                                   const std::optional<QString> &preferredName)
{
    QList<PrompterOutputDisplay> offered;
    for (const PrompterOutputDisplay &display : displays)
        if (!display.isBuiltIn)
            offered.append(display);
    if (preferredName) {
        for (qsizetype p = 0; p < offered.size(); ++p) {
            // Only the first match moves; the others keep their order, and an unknown name changes
            // nothing.
            if (offered[p].name == *preferredName) {
                if (p > 0)
                    offered.move(p, 0);
                break;
            }
        }
    }
    return offered;
}

OutputPickerState::OutputPickerState(PrompterOutputPickerConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_desktopsBehavior(m_config.desktopsBehavior),
      m_clickThrough(m_config.clickThrough)
{
}

void OutputPickerState::replaceConfig(PrompterOutputPickerConfig config)
{
    // Compares with the outgoing config, so m_config must be replaced last. If the config said
    // click-through off and the user has switched it on, the user's choice stays.
    if (m_desktopsBehavior == m_config.desktopsBehavior)
        m_desktopsBehavior = config.desktopsBehavior;
    if (m_clickThrough == m_config.clickThrough)
        m_clickThrough = config.clickThrough;
    m_config = std::move(config);
    emit changed();
}

namespace {
template<class T, class Done>
void afterwards(QObject *context, QFuture<T> future, Done done)
{
    // The callbacks capture the picker's this; the guarded pointer drops a result that arrives
    // after the picker is destroyed.
    QPointer<QObject> alive(context);
    whenFinished(future, [alive, done = std::move(done)](QFuture<T> finished) mutable {
        if (alive)
            done(finished);
    });
}

// The future start gives, or a failed one when start throws.
template<class T>
QFuture<T> started(const std::function<QFuture<T>()> &start)
{
    // Calling an empty std::function throws as well, so an unset callback also becomes a failed
    // future.
    try {
        return start();
    } catch (...) {
        return failedFuture<T>(std::current_exception());
    }
}
} // namespace

void OutputPickerState::loadOutputDisplays()
{
    m_loading = true;
    m_loadFailed = false;
    emit changed();
    afterwards(this, started(m_config.listDisplays), [this](QFuture<QList<PrompterOutputDisplay>> finished) {
        if (futureFailure(finished)) {
            m_displays.clear();
            m_loadFailed = true;
        } else {
            m_displays = offeredOutputDisplays(finished.result(), m_config.preferredDisplayName);
        }
        m_loading = false;
        emit changed();
    });
}

void OutputPickerState::runPickerAction(std::function<QFuture<void>()> action)
{
    if (m_busy)
        return;
    // Set before the action starts, so a second request made while it runs is ignored.
    m_busy = true;
    m_changeFailed = false;
    emit changed();
    afterwards(this, started(action), [this](QFuture<void> finished) {
        const bool failed = futureFailure(finished) != nullptr;
        m_busy = false;
        m_changeFailed = failed;
        emit changed();
        // Sent last, when busy and changeFailed already hold their final values.
        if (!failed)
            emit closeRequested();
    });
}

void OutputPickerState::chooseExternal()
{
    // m_loading starts true, so this row does nothing until a load has succeeded with at least one
    // display.
    if (m_loading || m_loadFailed || m_busy || m_displays.isEmpty())
        return;
    if (m_displays.size() == 1) {
        // The id is copied, so a later reload of the list cannot change which display the action
        // opens.
        const qint64 id = m_displays.first().id;
        runPickerAction([this, id] { return m_config.showExternal(id); });
        return;
    }
    m_choosingDisplay = true;
    emit changed();
}

void OutputPickerState::setPickerDesktopsBehavior(PrompterDesktopsBehavior behavior)
{
    if (behavior == m_desktopsBehavior)
        return;
    const PrompterDesktopsBehavior old = m_desktopsBehavior;
    m_desktopsBehavior = behavior;
    emit changed();
    const QFuture<void> future = started<void>([&] {
        // Without a callback the change simply stands.
        return m_config.onDesktopsBehaviorChanged ? m_config.onDesktopsBehaviorChanged(behavior) : readyFuture();
    });
    afterwards(this, future, [this, old, behavior](QFuture<void> finished) {
        // Goes back only while the failed value is still shown: if B fails after the user has
        // moved on to C, C stays.
        if (futureFailure(finished) && m_desktopsBehavior == behavior) {
            m_desktopsBehavior = old;
            emit changed();
        }
    });
}

void OutputPickerState::setPickerClickThrough(bool enabled)
{
    if (enabled == m_clickThrough)
        return;
    m_clickThrough = enabled;
    emit changed();
    const QFuture<void> future = started<void>(
        [&] { return m_config.onClickThroughChanged ? m_config.onClickThroughChanged(enabled) : readyFuture(); });
    afterwards(this, future, [this, enabled](QFuture<void> finished) {
        if (futureFailure(finished) && m_clickThrough == enabled) {
            // An equal value returned early above, so the previous one was the opposite.
            m_clickThrough = !enabled;
            emit changed();
        }
    });
}
