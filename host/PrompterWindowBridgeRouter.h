#pragma once
// The host's side of the output protocol: answers every call on the main channel (from the main
// engine) and on the view channel (from the output engine). Each call is checked, then forwarded
// to the other engine, answered here, or handed to the output-window manager.
//
// A refusal leaves every state untouched: nothing is cached, forwarded or called.
#include "core/MethodChannel.h"
#include "host/PrompterMessageRelay.h"
#include "host/PrompterReadingActivity.h"
#include "host/PrompterWindowManaging.h"
#include "host/PrompterWindowPreferences.h"

#include <QSet>
#include <memory>

class PrompterWindowBridgeRouter
{
public:
    using SendToMain = std::function<void(const QString &method, const QVariant &arguments)>;

    PrompterWindowBridgeRouter(PrompterWindowPreferences preferences, std::shared_ptr<PrompterMessageRelay> relay,
                               std::function<QList<PrompterScreenDescription>()> screenDescriptions,
                               std::function<std::optional<quint32>()> mainWindowScreenID, SendToMain sendToMain,
                               std::shared_ptr<PrompterReadingActivity> readingActivity);

    void setWindowManager(std::weak_ptr<PrompterWindowBridgeWindowManaging> manager)
    {
        windowManager = std::move(manager);
    }
    // The global primary button, for "isPrimaryMouseButtonDown".
    void setPrimaryButtonDown(std::function<bool()> isDown) { m_isPrimaryButtonDown = std::move(isDown); }

    void handleMainCall(const MethodCall &call, const MethodResultCallback &result);
    void handleOutputCall(const MethodCall &call, const MethodResultCallback &result);
    // Sends the status to the main engine and follows its mode.
    void publishStatus(const QVariantMap &status);

    static const QSet<QString> &supportedCommands();

    PrompterWindowPreferences preferences;
    std::shared_ptr<PrompterMessageRelay> relay;
    std::function<QList<PrompterScreenDescription>()> screenDescriptions;
    std::function<std::optional<quint32>()> mainWindowScreenID;
    SendToMain sendToMain;
    std::shared_ptr<PrompterReadingActivity> readingActivity;
    std::weak_ptr<PrompterWindowBridgeWindowManaging> windowManager;

private:
    std::function<bool()> m_isPrimaryButtonDown;
};
