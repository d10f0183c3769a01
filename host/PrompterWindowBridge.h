#pragma once
// Owns both output channels and what serves them. The main channel is handled on the host's
// endpoint for the whole run and its sends address the main engine's endpoint. Each attached
// output engine gets a host endpoint of its own (dropped at detach) that handles the view
// channel and addresses that engine's endpoint by name, so late replies of a replaced engine
// touch nothing.
#include "core/MethodChannel.h"
#include "host/PrompterWindowBridgeRouter.h"
#include "output/PrompterOutputChannels.h"

#include <memory>

class PrompterWindowBridge final : public PrompterWindowManagerBridging,
                                   public std::enable_shared_from_this<PrompterWindowBridge>
{
public:
    struct Options {
        BinaryMessenger *hostMessenger = nullptr; // handles the main channel
        QString mainEndpoint;                     // the main engine's endpoint name
        PrompterWindowPreferences preferences;
        std::function<QList<PrompterScreenDescription>()> screenDescriptions = systemScreenDescriptions;
        std::function<std::optional<quint32>()> mainWindowScreenID;
        std::shared_ptr<PrompterReadingActivity> readingActivity; // default: the logging one
        MessageHub *hub = nullptr;                                // default: the process-wide hub
    };

    static std::shared_ptr<PrompterWindowBridge> create(Options options);
    ~PrompterWindowBridge() override;

    // Called once the output engine's entry has started; detaches a previous one first, then
    // probes the new one once.
    void attachOutputMessenger(const QString &outputEndpoint);
    void detachOutputMessenger() override;
    void probeOutput(std::function<void(bool answered)> completion) override;
    void publishStatus(const QVariantMap &status) override;

    PrompterWindowBridgeRouter &router() { return *m_router; }
    PrompterMessageRelay &relay() { return *m_relay; }
    PrompterReadingActivity &readingActivity() { return *m_activity; }
    bool hasOutput() const { return m_output != nullptr; }

private:
    struct OutputLink;
    explicit PrompterWindowBridge(Options options);
    void sendToOutput(const QString &method, const QVariant &arguments);

    Options m_options;
    MethodChannel m_mainChannel;
    std::shared_ptr<PrompterMessageRelay> m_relay;
    std::shared_ptr<PrompterReadingActivity> m_activity;
    std::shared_ptr<PrompterWindowBridgeRouter> m_router;
    std::shared_ptr<OutputLink> m_output;
    quint64 m_attachCount = 0;
};
