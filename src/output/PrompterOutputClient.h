#pragma once
// The main window's sender of every main-to-host output method, over one endpoint's channel.
// Each future fails with the host's refusal (PlatformChannelError) or MissingChannelHandlerError.
#include "output/PrompterOutputMainChannel.h"
#include "output/PrompterOutputRecords.h"

#include <QFuture>
#include <memory>

class PrompterOutputClient
{
public:
    explicit PrompterOutputClient(std::shared_ptr<PrompterOutputMainChannel> endpoint);

    QFuture<void> sendSnapshotCall(const PrompterOutputSnapshot &snapshot) const;
    QFuture<void> sendSnapshotMap(const QVariantMap &snapshotMap) const;
    QFuture<void> sendLocaleCall(const std::optional<QLocale> &locale) const;
    QFuture<QList<PrompterOutputDisplay>> listOutputDisplays() const;
    QFuture<QVariantMap> fetchOutputStatus() const;
    QFuture<void> showFloatingOutput() const;
    QFuture<void> showExternalOutput(qint64 screenId) const;
    QFuture<void> sendDesktopsBehaviorCall(PrompterDesktopsBehavior behavior) const;
    QFuture<void> setOutputBodyPassthrough(bool enabled) const;
    QFuture<void> closePrompterOutput() const;
    QFuture<void> resetOutputFloatingPosition() const;

    const std::shared_ptr<PrompterOutputMainChannel> &endpoint() const { return m_endpoint; }

private:
    QFuture<void> call(const QString &method, const QVariant &arguments = QVariant()) const;

    std::shared_ptr<PrompterOutputMainChannel> m_endpoint;
};

// Sends setBodyPassthrough through the process-wide endpoint of the messenger.
QFuture<void> setOutputBodyPassthrough(BinaryMessenger *messenger, bool enabled);
