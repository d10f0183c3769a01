/*
 * Routes a command by name to a screen action or to the client. Awaited commands hand back their
 * own future; the others run at once and return a finished one. An unknown name also ends as a
 * success.
 */
#include "output/PrompterOutputActions.h"

namespace {
QFuture<void> awaited(const std::function<QFuture<void>()> &action)
{
    // An unset action counts as done, since calling an empty std::function would throw.
    return action ? action() : readyFuture();
}

QFuture<void> unawaited(const std::function<void()> &action)
{
    if (action) {
        try {
            action();
        } catch (...) {
            // Unawaited actions report nothing.
        }
    }
    return readyFuture();
}
} // namespace

QFuture<void> dispatchOutputCommand(const PrompterOutputActions &actions, const PrompterOutputClient &client,
                                    const PrompterOutputCommand &command)
{
    const QString &name = command.name;
    try {
        if (name == QLatin1String("playPause"))
            return awaited(actions.playPause);
        if (name == QLatin1String("showOutputPicker"))
            return awaited(actions.showOutputPicker);
        if (name == QLatin1String("closeOutput"))
            return client.closePrompterOutput();
        if (name == QLatin1String("resetFloatingPosition"))
            return client.resetOutputFloatingPosition();
    } catch (...) {
        // An action can throw before it has a future to return; this turns the exception into the
        // same kind of failure as a failed future.
        return failedFuture(std::current_exception());
    }
    if (name == QLatin1String("rewind"))
        return unawaited(actions.rewind);
    if (name == QLatin1String("fontIncrease"))
        return unawaited(actions.fontIncrease);
    if (name == QLatin1String("fontDecrease"))
        return unawaited(actions.fontDecrease);
    if (name == QLatin1String("chromeAlwaysShow"))
        return unawaited(actions.chromeAlwaysShow);
    if (name == QLatin1String("mirrorToggle"))
        return unawaited(actions.mirrorToggle);
    // A manualSync without an index falls through to the finished future and does nothing.
    if (name == QLatin1String("manualSync") && command.charIndex && actions.manualSync) {
        const qint64 index = *command.charIndex;
        // Capturing by reference works because unawaited calls the lambda before it returns.
        return unawaited([&] { actions.manualSync(index); });
    }
    return readyFuture();
}
