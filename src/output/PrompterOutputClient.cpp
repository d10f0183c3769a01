/*
 * Sends each output method over the endpoint's channel and shapes the reply. Methods with no
 * result go through call, which drops the reply's value but keeps its failure; the two queries
 * decode the value instead. The coroutine helpers do the waiting, so no sender blocks.
 */
#include "output/PrompterOutputClient.h"

#include "core/ChannelCall.h"
#include "output/OutputSnapshotWriter.h"
#include "output/OutputStatusDecoding.h"

namespace {
// Takes the future by value so that the coroutine keeps its own copy while suspended; a reference
// could outlive the caller's temporary. The same holds for the two helpers below.
QFuture<void> withoutResult(QFuture<QVariant> reply)
{
    co_await reply;
}

QFuture<QList<PrompterOutputDisplay>> displaysFrom(QFuture<QVariant> reply)
{
    // A failed reply leaves the coroutine here, so the decoder only sees the value of a successful
    // one.
    const QVariant value = co_await reply;
    co_return decodeOutputDisplays(value);
}

QFuture<QVariantMap> statusFrom(QFuture<QVariant> reply)
{
    const QVariant value = co_await reply;
    co_return decodeOutputStatusReply(value);
}
} // namespace

PrompterOutputClient::PrompterOutputClient(std::shared_ptr<PrompterOutputMainChannel> endpoint)
    : m_endpoint(std::move(endpoint))
{
}

QFuture<void> PrompterOutputClient::call(const QString &method, const QVariant &arguments) const
{
    return withoutResult(invokeChannelMethod(m_endpoint->channel(), method, arguments));
}

QFuture<void> PrompterOutputClient::sendSnapshotCall(const PrompterOutputSnapshot &snapshot) const
{
    // Goes through sendSnapshotMap, so a snapshot built here and a map the caller already has are
    // sent in the same way.
    return sendSnapshotMap(outputSnapshotToMap(snapshot));
}

QFuture<void> PrompterOutputClient::sendSnapshotMap(const QVariantMap &snapshotMap) const
{
    return call(QStringLiteral("snapshot"), snapshotMap);
}

QFuture<void> PrompterOutputClient::sendLocaleCall(const std::optional<QLocale> &locale) const
{
    // A locale of none is sent too, wrapped in the argument record, rather than skipping the call.
    return call(QStringLiteral("locale"), PrompterOutputLocaleArgument{locale}.toMap());
}

QFuture<QList<PrompterOutputDisplay>> PrompterOutputClient::listOutputDisplays() const
{
    // Calls the channel directly because call would throw the reply's value away.
    return displaysFrom(invokeChannelMethod(m_endpoint->channel(), QStringLiteral("listDisplays")));
}

QFuture<QVariantMap> PrompterOutputClient::fetchOutputStatus() const
{
    return statusFrom(invokeChannelMethod(m_endpoint->channel(), QStringLiteral("getOutputStatus")));
}

QFuture<void> PrompterOutputClient::showFloatingOutput() const
{
    return call(QStringLiteral("showFloating"));
}

QFuture<void> PrompterOutputClient::showExternalOutput(qint64 screenId) const
{
    return call(QStringLiteral("showExternal"), QVariantMap{{QStringLiteral("screenId"), qlonglong(screenId)}});
}

QFuture<void> PrompterOutputClient::sendDesktopsBehaviorCall(PrompterDesktopsBehavior behavior) const
{
    // The host's method keeps its name on the wire.
    return call(QStringLiteral("setSpacesBehavior"),
                QVariantMap{{QStringLiteral("behavior"), desktopsBehaviorName(behavior)}});
}

QFuture<void> PrompterOutputClient::setOutputBodyPassthrough(bool enabled) const
{
    return call(QStringLiteral("setBodyPassthrough"), QVariantMap{{QStringLiteral("enabled"), enabled}});
}

QFuture<void> PrompterOutputClient::closePrompterOutput() const
{
    return call(QStringLiteral("closeOutput"));
}

QFuture<void> PrompterOutputClient::resetOutputFloatingPosition() const
{
    return call(QStringLiteral("resetFloatingPosition"));
}

QFuture<void> setOutputBodyPassthrough(BinaryMessenger *messenger, bool enabled)
{
    // The client is a temporary that ends with this statement, possibly before the reply. That
    // works because the waiting coroutine holds the reply's future and nothing of the client.
    return PrompterOutputClient(processPrompterOutputMainChannel(messenger)).setOutputBodyPassthrough(enabled);
}
