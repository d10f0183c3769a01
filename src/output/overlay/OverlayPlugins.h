#pragma once
// What the overlay prompter needs of its host, which this desktop does not have: an overlay
// window plug-in (a message stream from the main application, method calls such as
// "onConfigurationChanged", and "closeOverlay" answering a boolean) and a registry of named
// ports through which the overlay answers. Both are in-process stand-ins; a host (or a test)
// drives them.
#include <QFuture>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>

inline constexpr const char *overlayPortName = "oratelle_overlay_port";

class OverlayWindowPlugin
{
public:
    using MessageListener = std::function<void(const QVariant &message)>;
    using MethodHandler = std::function<void(const QString &method, const QVariantMap &arguments)>;

    virtual ~OverlayWindowPlugin() = default;

    int addMessageListener(MessageListener listener);
    void removeMessageListener(int id);
    void setMethodCallHandler(MethodHandler handler) { m_methodHandler = std::move(handler); }

    // The host's side: a message of the main application, a call of the plug-in.
    void deliverMessage(const QVariant &message);
    void callMethod(const QString &method, const QVariantMap &arguments = {});

    // Closes the overlay window; true when it closed.
    virtual QFuture<bool> closeOverlay();
    int closeCount() const { return m_closeCount; }

private:
    std::map<int, MessageListener> m_listeners;
    MethodHandler m_methodHandler;
    int m_nextId = 1;
    int m_closeCount = 0;
};

class OverlayPortRegistry
{
public:
    using Port = std::function<void(const QVariantMap &message)>;

    // False when the name is taken.
    bool registerPortWithName(const QString &name, Port port);
    std::optional<Port> lookupPortByName(const QString &name) const;
    bool removePortNameMapping(const QString &name);

private:
    std::map<QString, Port> m_ports;
};
