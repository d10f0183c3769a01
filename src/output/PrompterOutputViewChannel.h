#pragma once
// Binds the view channel of an engine's endpoint to a PrompterOutputStore. Bindings of one
// channel name on one endpoint form an ordered list; the last owns the method-call handler, and
// disposing it hands the handler back to the previous live binding (or clears it).
#include "output/PrompterOutputStore.h"

#include <memory>

class BinaryMessenger;

class PrompterOutputViewChannel
{
public:
    // initPrompterOutputViewChannel.
    PrompterOutputViewChannel(BinaryMessenger *messenger, UiEngine *engine = nullptr,
                              const QString &channelName = prompterOutputViewChannelName,
                              PrompterOutputStore::IdSeed idSeed = {});
    ~PrompterOutputViewChannel();
    PrompterOutputViewChannel(const PrompterOutputViewChannel &) = delete;
    PrompterOutputViewChannel &operator=(const PrompterOutputViewChannel &) = delete;

    // disposePrompterOutputViewChannel: runs once.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    const std::shared_ptr<PrompterOutputStore> &store() const { return m_store; }
    QString channelName() const { return m_channel.name(); }

    // Live bindings of the name on the endpoint, oldest first.
    static int liveBindingCount(BinaryMessenger *messenger, const QString &channelName);

private:
    MethodChannel m_channel;
    BinaryMessenger *m_messenger;
    std::shared_ptr<PrompterOutputStore> m_store;
    bool m_disposed = false;
};
