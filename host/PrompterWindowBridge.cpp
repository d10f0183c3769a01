/*
 * Connects the main view and the output view through method channels. Calls from either side go to
 * the router, and the relay reaches the output through the sendToOutput hook set on attach. Each
 * attach builds a fresh OutputLink and pings it; a good answer is reported to the relay, whose
 * result decides whether the main side is asked for a snapshot. Callbacks hold the bridge, router
 * and link weakly, so a late call or reply can tell that they are gone.
 */
#include "host/PrompterWindowBridge.h"

#include <QCoreApplication>

namespace {
// The flag lets the ping reply and the link's destructor share one probe while its completion runs
// once.
struct PendingProbe {
    std::function<void(bool)> completion;
    bool done = false;
};
} // namespace

struct PrompterWindowBridge::OutputLink {
    std::unique_ptr<BinaryMessenger> endpoint;
    std::unique_ptr<MethodChannel> channel;
    // Probes still waiting for "ping": they complete with false when the endpoint goes, since
    // its replies can no longer arrive.
    QList<std::shared_ptr<PendingProbe>> pendingProbes;

    ~OutputLink()
    {
        channel->setMethodCallHandler({});
        for (const std::shared_ptr<PendingProbe> &probe : std::as_const(pendingProbes)) {
            if (probe->done)
                continue;
            probe->done = true;
            // Queued on the application object, so the completion runs from the event loop and not
            // in the middle of a detach or the bridge's destruction.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [completion = probe->completion] { completion(false); },
                Qt::QueuedConnection);
        }
    }
};

std::shared_ptr<PrompterWindowBridge> PrompterWindowBridge::create(Options options)
{
    // Owned by a shared_ptr from the start, as weak_from_this would otherwise give an empty
    // pointer and the output callbacks would find no bridge.
    return std::shared_ptr<PrompterWindowBridge>(new PrompterWindowBridge(std::move(options)));
}

PrompterWindowBridge::PrompterWindowBridge(Options options)
    : m_options(std::move(options)),
      m_mainChannel(prompterOutputMainChannelName, m_options.hostMessenger, m_options.mainEndpoint),
      m_relay(std::make_shared<PrompterMessageRelay>()),
      m_activity(m_options.readingActivity ? m_options.readingActivity : std::make_shared<PrompterReadingActivity>())
{
    // The router's send function captures its own copy of the channel, so it does not reach back
    // into the bridge.
    const MethodChannel mainChannel = m_mainChannel;
    m_router = std::make_shared<PrompterWindowBridgeRouter>(
        m_options.preferences, m_relay, m_options.screenDescriptions, m_options.mainWindowScreenID,
        [mainChannel](const QString &method, const QVariant &arguments) {
            mainChannel.invokeMethod(method, arguments);
        },
        m_activity);
    std::weak_ptr<PrompterWindowBridgeRouter> router = m_router;
    m_mainChannel.setMethodCallHandler([router](const MethodCall &call, MethodResultCallback respond) {
        if (std::shared_ptr<PrompterWindowBridgeRouter> held = router.lock())
            return held->handleMainCall(call, respond);
        respond(MethodResult::notImplemented());
    });
}

PrompterWindowBridge::~PrompterWindowBridge()
{
    m_activity->endForClosedOutput();
    m_output.reset();
    m_mainChannel.setMethodCallHandler({});
}

void PrompterWindowBridge::attachOutputMessenger(const QString &outputEndpoint)
{
    // The old link goes first, and the relay is reset before it gets its new hook; the other way
    // round, the reset would fall on the new output's state.
    detachOutputMessenger();
    auto link = std::make_shared<OutputLink>();
    const QString name = QStringLiteral("host-output-%1").arg(++m_attachCount);
    link->endpoint = m_options.hub ? std::make_unique<BinaryMessenger>(name, *m_options.hub)
                                   : std::make_unique<BinaryMessenger>(name);
    link->channel =
        std::make_unique<MethodChannel>(prompterOutputViewChannelName, link->endpoint.get(), outputEndpoint);
    std::weak_ptr<PrompterWindowBridgeRouter> router = m_router;
    link->channel->setMethodCallHandler([router](const MethodCall &call, MethodResultCallback respond) {
        if (std::shared_ptr<PrompterWindowBridgeRouter> held = router.lock())
            return held->handleOutputCall(call, respond);
        respond(MethodResult::notImplemented());
    });
    m_output = link;
    std::weak_ptr<PrompterWindowBridge> self = weak_from_this();
    m_relay->sendToOutput = [self](const QString &method, const QVariant &arguments) {
        if (std::shared_ptr<PrompterWindowBridge> bridge = self.lock())
            bridge->sendToOutput(method, arguments);
    };
    // The ping comes last, since handling its reply needs m_output in place and can mark the relay
    // ready to use the hook.
    probeOutput([](bool) {});
}

void PrompterWindowBridge::sendToOutput(const QString &method, const QVariant &arguments)
{
    if (m_output)
        m_output->channel->invokeMethod(method, arguments);
}

void PrompterWindowBridge::detachOutputMessenger()
{
    m_activity->endForClosedOutput();
    m_output.reset();
    m_relay->reset();
}

void PrompterWindowBridge::probeOutput(std::function<void(bool answered)> completion)
{
    if (!m_output) {
        completion(false);
        return;
    }
    std::weak_ptr<OutputLink> pingedOn = m_output;
    std::weak_ptr<PrompterWindowBridge> self = weak_from_this();
    auto probe = std::make_shared<PendingProbe>(PendingProbe{std::move(completion)});
    m_output->pendingProbes.append(probe);
    m_output->channel->invokeMethod(
        QStringLiteral("ping"), QVariant(), [self, pingedOn, probe](const MethodResult &reply) {
            if (probe->done)
                return;
            probe->done = true;
            // A success reply with a value other than the bool true, such as the string "true",
            // counts as not answered.
            const bool answered =
                reply.isSuccess() && reply.value().typeId() == QMetaType::Bool && reply.value().toBool();
            std::shared_ptr<PrompterWindowBridge> bridge = self.lock();
            // Held to the end of this callback, so a completion that detaches the output does not
            // destroy the link under it.
            std::shared_ptr<OutputLink> link = pingedOn.lock();
            if (link)
                link->pendingProbes.removeOne(probe);
            // Only the very channel the ping went out on may mark the output ready.
            if (!bridge || !link || bridge->m_output != link) {
                probe->completion(false);
                return;
            }
            if (answered && bridge->m_relay->markOutputReady())
                bridge->m_router->sendToMain(QStringLiteral("requestSnapshot"), QVariant());
            probe->completion(answered);
        });
}

void PrompterWindowBridge::publishStatus(const QVariantMap &status)
{
    m_router->publishStatus(status);
}
