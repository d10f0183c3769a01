/*
 * Answers the calls of two engines by comparing method names in turn; a match replies and returns,
 * and an unmatched name gets notImplemented. Calls from the main engine act on the window manager,
 * which is held weakly, or feed the relay and the reading activity. Calls from the output engine
 * pass requests and commands on to the main engine, or move and resize the floating window. Deltas
 * go through while the relay counts the output as ready. Status flows the other way:
 * publishStatus() sends it to the main engine, then updates the reading activity and the relay's
 * mode.
 */
#include "host/PrompterWindowBridgeRouter.h"

#include "core/VariantValues.h"
#include "host/HostLog.h"
#include "host/PrompterBridgeValidation.h"
#include "host/PrompterGlobalPointer.h"

using namespace PrompterBridgeValidation;

namespace {
const QString invalidArguments = QStringLiteral("invalid_arguments");

// An absent value and an explicit null both count as no arguments. An empty map does not, so a
// method that takes none refuses it.
bool hasNoArguments(const QVariant &arguments)
{
    return !arguments.isValid() || arguments.typeId() == QMetaType::Nullptr;
}

MethodResult invalid(const QString &message)
{
    return MethodResult::error(invalidArguments, message);
}

MethodResult noArgumentsAccepted(const QString &method)
{
    return invalid(method + QStringLiteral(" does not accept arguments."));
}

// The reply when the weak manager pointer can't be locked: the manager was not set yet or is
// already gone.
MethodResult outputUnavailable()
{
    return MethodResult::error(QStringLiteral("output_unavailable"),
                               QStringLiteral("The prompter window manager is not attached."));
}

// The manager reports failure by returning an error, so an empty optional is the success case.
MethodResult operationResult(const std::optional<PrompterOutputError> &error)
{
    if (error)
        return MethodResult::error(QStringLiteral("output_operation_failed"), localizedDescription(*error));
    return MethodResult::success();
}

// dx and dy, both finite numbers, or none.
std::optional<std::pair<double, double>> offsets(const QVariant &arguments)
{
    // The type is tested before toMap(), so a list or a string gives none, just like a map that
    // lacks dx or dy.
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = arguments.toMap();
    const std::optional<double> dx = finiteDouble(map.value(QStringLiteral("dx")));
    const std::optional<double> dy = finiteDouble(map.value(QStringLiteral("dy")));
    if (!dx || !dy)
        return std::nullopt;
    return std::make_pair(*dx, *dy);
}

// A map without the key reads as false, so a snapshot or delta that leaves isListening out reports
// not listening.
bool isListening(const QVariantMap &map)
{
    return map.value(QStringLiteral("isListening")).toBool();
}
} // namespace

// The button test starts as the system-wide one, so "isPrimaryMouseButtonDown" works without
// setPrimaryButtonDown(), which replaces it.
PrompterWindowBridgeRouter::PrompterWindowBridgeRouter(PrompterWindowPreferences preferences_,
                                                       std::shared_ptr<PrompterMessageRelay> relay_,
                                                       std::function<QList<PrompterScreenDescription>()> descriptions,
                                                       std::function<std::optional<quint32>()> mainScreenId,
                                                       SendToMain sender,
                                                       std::shared_ptr<PrompterReadingActivity> activity)
    : preferences(std::move(preferences_)), relay(std::move(relay_)), screenDescriptions(std::move(descriptions)),
      mainWindowScreenID(std::move(mainScreenId)), sendToMain(std::move(sender)), readingActivity(std::move(activity)),
      m_isPrimaryButtonDown(isPrimaryPointerButtonDown)
{
}

// The names that the output's "command" call may carry. They are forwarded to the main engine and
// not carried out here: "closeOutput" sent as a command reaches the main engine, while the main
// engine's own "closeOutput" call closes the window. The set is built on first use and shared
// afterwards.
const QSet<QString> &PrompterWindowBridgeRouter::supportedCommands()
{
    static const QSet<QString> commands{QStringLiteral("playPause"),        QStringLiteral("rewind"),
                                        QStringLiteral("fontIncrease"),     QStringLiteral("fontDecrease"),
                                        QStringLiteral("closeOutput"),      QStringLiteral("showOutputPicker"),
                                        QStringLiteral("chromeAlwaysShow"), QStringLiteral("resetFloatingPosition"),
                                        QStringLiteral("mirrorToggle"),     QStringLiteral("manualSync")};
    return commands;
}

void PrompterWindowBridgeRouter::handleMainCall(const MethodCall &call, const MethodResultCallback &result)
{
    const QString &method = call.method;
    const QVariant &arguments = call.arguments;
    // Locked once for the whole call, so the manager stays alive until the reply even if its owner
    // lets go meanwhile. Below, arguments are checked before the manager, so a malformed call gets
    // invalid_arguments even with no manager attached.
    const std::shared_ptr<PrompterWindowBridgeWindowManaging> manager = windowManager.lock();

    if (method == QLatin1String("listDisplays")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        // Without a provider, or when it knows no screen, there is no id to leave out and the main
        // window's display is listed too.
        const std::optional<quint32> mainId = mainWindowScreenID ? mainWindowScreenID() : std::nullopt;
        QVariantList rows;
        for (const PrompterScreenDescription &screen :
             screenDescriptions ? screenDescriptions() : QList<PrompterScreenDescription>()) {
            // showExternal() refuses the main window's display, so it is not offered. Built-in
            // displays are listed with their flag, although showExternal() refuses them as well.
            if (mainId && screen.id == *mainId)
                continue;
            rows.append(QVariantMap{{QStringLiteral("id"), qint64(screen.id)},
                                    {QStringLiteral("name"), screen.name},
                                    {QStringLiteral("isBuiltIn"), screen.isBuiltIn}});
        }
        return result(MethodResult::success(rows));
    }
    if (method == QLatin1String("getOutputStatus")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        // With no manager the status is still answered, as mode "closed", because the preferences
        // added below don't depend on an open window.
        QVariantMap status =
            manager ? manager->outputStatus() : QVariantMap{{QStringLiteral("mode"), QStringLiteral("closed")}};
        // The preferred values tell what was used last, apart from the current mode. With no
        // stored mode, "floating" is reported.
        status.insert(QStringLiteral("preferredMode"), preferences.lastMode().value_or(QStringLiteral("floating")));
        if (const std::optional<QString> name = preferences.lastDisplayName())
            status.insert(QStringLiteral("preferredDisplayName"), *name);
        // "spacesBehavior" and "setSpacesBehavior" are the wire's names for the desktops behaviour.
        status.insert(QStringLiteral("spacesBehavior"), desktopsBehaviorName(preferences.lastDesktopsBehavior()));
        return result(MethodResult::success(status));
    }
    if (method == QLatin1String("setSpacesBehavior")) {
        // A non-map, a missing or empty string and an unknown name all end as an empty behavior,
        // so one refusal below covers them.
        const std::optional<QString> text = arguments.typeId() == QMetaType::QVariantMap
                                                ? nonEmptyString(arguments.toMap().value(QStringLiteral("behavior")))
                                                : std::nullopt;
        const std::optional<PrompterDesktopsBehavior> behavior = text ? desktopsBehaviorFromName(*text) : std::nullopt;
        if (!behavior)
            return result(invalid(QStringLiteral("setSpacesBehavior requires a valid behavior string (currentSpace, "
                                                 "allSpaces, or allSpacesAboveFullScreen).")));
        if (!manager)
            return result(outputUnavailable());
        manager->setDesktopsBehavior(*behavior);
        return result(MethodResult::success());
    }
    if (method == QLatin1String("setBodyPassthrough")) {
        if (arguments.typeId() != QMetaType::QVariantMap)
            return result(invalid(QStringLiteral("setBodyPassthrough requires arguments.")));
        if (!manager)
            return result(outputUnavailable());
        const QVariant enabled = arguments.toMap().value(QStringLiteral("enabled"));
        // A missing "enabled", or one that is neither a boolean nor a number, turns passthrough
        // off and is not refused. Among numbers, 0 gives off and 2 gives on.
        bool on = false;
        if (enabled.typeId() == QMetaType::Bool)
            on = enabled.toBool();
        else if (isNumberValue(enabled))
            on = enabled.toDouble() != 0;
        manager->setBodyPassthrough(on);
        return result(MethodResult::success());
    }
    if (method == QLatin1String("showFloating")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        if (!manager)
            return result(outputUnavailable());
        return result(operationResult(manager->transitionToFloating()));
    }
    if (method == QLatin1String("showExternal")) {
        const std::optional<quint32> screenId =
            arguments.typeId() == QMetaType::QVariantMap
                ? channelInteger(arguments.toMap().value(QStringLiteral("screenId")))
                : std::nullopt;
        if (!screenId)
            return result(invalid(QStringLiteral("showExternal requires an integer screenId.")));
        if (!manager)
            return result(outputUnavailable());
        return result(operationResult(manager->showExternal(*screenId)));
    }
    // The two calls share their checks and reply; the manager returns nothing for them, so success
    // means that the request was handed over, not that a window was open.
    if (method == QLatin1String("closeOutput") || method == QLatin1String("resetFloatingPosition")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        if (!manager)
            return result(outputUnavailable());
        if (method == QLatin1String("closeOutput"))
            manager->closeOutput();
        else
            manager->resetFloatingPosition();
        return result(MethodResult::success());
    }
    if (method == QLatin1String("snapshot")) {
        const std::optional<QVariantMap> snapshot = snapshotMap(arguments);
        if (!snapshot)
            return result(invalid(QStringLiteral("snapshot requires versioned map arguments.")));
        // Cached whether or not the output is ready, so that handleOutputCall() can resend the
        // latest snapshot when the output asks for one.
        relay->cacheSnapshot(*snapshot);
        readingActivity->updateListening(isListening(*snapshot));
        return result(MethodResult::success());
    }
    if (method == QLatin1String("delta")) {
        const std::optional<QVariantMap> delta = deltaMap(arguments);
        if (!delta)
            return result(invalid(QStringLiteral("delta requires versioned map arguments.")));
        // Deltas are never cached: the output gets the full state with the next snapshot.
        if (relay->isOutputReady)
            relay->send(QStringLiteral("delta"), *delta);
        // Updated even when the delta was not sent above: listening is followed from the main
        // engine's data, whether or not an output is there to show it.
        readingActivity->updateListening(isListening(*delta));
        return result(MethodResult::success());
    }
    if (method == QLatin1String("locale")) {
        const QVariantMap map = arguments.toMap();
        // contains() tells a missing key, which is refused, from a key with a null value, which is
        // left to isValidLocaleMap(). The outer map is cached, with its "locale" key, not the
        // inner value.
        if (arguments.typeId() != QMetaType::QVariantMap || !map.contains(QStringLiteral("locale")) ||
            !isValidLocaleMap(map.value(QStringLiteral("locale"))))
            return result(invalid(QStringLiteral("locale requires NSNull or a map with a non-empty languageCode.")));
        relay->cacheLocale(map);
        return result(MethodResult::success());
    }
    result(MethodResult::notImplemented());
}

// Unlike handleMainCall(), this locks the manager inside the branches that need it, so "ready",
// "requestSnapshot" and "command" work without one.
void PrompterWindowBridgeRouter::handleOutputCall(const MethodCall &call, const MethodResultCallback &result)
{
    const QString &method = call.method;
    const QVariant &arguments = call.arguments;

    if (method == QLatin1String("ready")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        // Readiness is recorded before the main engine is asked, so that what it sends in answer
        // meets a relay already marked. The snapshot itself comes back later as a separate main
        // call.
        relay->markOutputReady();
        sendToMain(QStringLiteral("requestSnapshot"), QVariant());
        return result(MethodResult::success());
    }
    if (method == QLatin1String("requestSnapshot")) {
        if (!hasNoArguments(arguments))
            return result(noArgumentsAccepted(method));
        // The cached snapshot gives the output something to show at once; the main engine is asked
        // for a fresh one in either case, so the output may receive two.
        if (relay->isOutputReady && relay->latestSnapshot)
            relay->send(QStringLiteral("snapshot"), *relay->latestSnapshot);
        sendToMain(QStringLiteral("requestSnapshot"), QVariant());
        return result(MethodResult::success());
    }
    if (method == QLatin1String("command")) {
        const QVariantMap map = arguments.toMap();
        // toMap() on something that isn't a map gives an empty map, so id and name are simply
        // missing then and the check below refuses the call.
        const std::optional<QString> id = nonEmptyString(map.value(QStringLiteral("id")));
        const std::optional<QString> name = nonEmptyString(map.value(QStringLiteral("name")));
        if (arguments.typeId() != QMetaType::QVariantMap || !id || !name || !supportedCommands().contains(*name)) {
            qCInfo(hostLog, "[DBG-CMD] command REJECTED (invalid arguments)");
            return result(invalid(QStringLiteral("command requires a non-empty id and a supported command name.")));
        }
        // charIndex is optional: absent, the command goes on without it; present, it must be an
        // integer from 0 up. So 0 passes, while -1 or a text refuses the whole command.
        std::optional<qint64> charIndex;
        if (map.contains(QStringLiteral("charIndex"))) {
            charIndex = integralNumber(map.value(QStringLiteral("charIndex")));
            if (!charIndex || *charIndex < 0) {
                qCInfo(hostLog, "[DBG-CMD] command REJECTED (invalid charIndex)");
                return result(invalid(QStringLiteral("command charIndex must be a non-negative integer.")));
            }
        }
        qCInfo(hostLog).noquote() << QStringLiteral("[DBG-CMD] output->native command name=%1 id=%2").arg(*name, *id);
        // Built anew from the checked values, so extra keys sent by the output don't reach the
        // main engine.
        QVariantMap command{{QStringLiteral("id"), *id}, {QStringLiteral("name"), *name}};
        if (charIndex)
            command.insert(QStringLiteral("charIndex"), *charIndex);
        sendToMain(QStringLiteral("command"), command);
        // Success tells the output that the command was passed on, not that the main engine
        // carried it out.
        return result(MethodResult::success());
    }
    if (method == QLatin1String("moveFloatingBy") || method == QLatin1String("resizeFloatingBy")) {
        const std::optional<std::pair<double, double>> delta = offsets(arguments);
        if (!delta)
            return result(invalid(method + QStringLiteral(" requires finite dx and dy.")));
        const std::shared_ptr<PrompterWindowBridgeWindowManaging> manager = windowManager.lock();
        if (!manager)
            return result(outputUnavailable());
        // The manager may ignore the step, for example a move during a user drag, and the reply is
        // still success.
        if (method == QLatin1String("moveFloatingBy"))
            manager->moveFloatingBy(delta->first, delta->second);
        else
            manager->resizeFloatingBy(delta->first, delta->second);
        return result(MethodResult::success());
    }
    if (method == QLatin1String("startWindowDrag")) {
        const std::shared_ptr<PrompterWindowBridgeWindowManaging> manager = windowManager.lock();
        if (!manager)
            return result(outputUnavailable());
        // The reply is a success whose value tells whether the drag began: false when the window
        // isn't floating or holds no pending mouse press.
        return result(MethodResult::success(manager->startUserWindowDrag()));
    }
    if (method == QLatin1String("isPrimaryMouseButtonDown"))
        return result(MethodResult::success(m_isPrimaryButtonDown ? m_isPrimaryButtonDown() : false));
    result(MethodResult::notImplemented());
}

// The main engine gets the status as it is, even when its mode is missing or not a string; in that
// case the reading activity and the relay keep their last state.
void PrompterWindowBridgeRouter::publishStatus(const QVariantMap &status)
{
    sendToMain(QStringLiteral("status"), status);
    const QVariant mode = status.value(QStringLiteral("mode"));
    if (mode.typeId() != QMetaType::QString)
        return;
    const QString name = mode.toString();
    // Set before reconcile(), which is called to act on the new value. A mode other than these
    // two, such as "closed", counts as not open.
    readingActivity->isOutputOpen = name == QLatin1String("floating") || name == QLatin1String("externalDisplay");
    readingActivity->reconcile();
    relay->cacheMode(name);
}
