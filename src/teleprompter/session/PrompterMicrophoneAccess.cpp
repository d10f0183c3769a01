/*
 * Settles whether the microphone may be used, and asks the user only while the system has no
 * answer. ensureMicrophonePermission() returns at once for a settled status; otherwise it shows an
 * explanation first and makes the system request only after consent. A refusal ends in
 * showMicrophoneDeniedSnack(), which returns false on every path so that its result can be
 * returned directly.
 */
#include "teleprompter/session/PrompterMicrophoneAccess.h"

#include "core/AsyncSupport.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

#include <QCoreApplication>

PrompterMicrophoneAccess::PrompterMicrophoneAccess(std::shared_ptr<PromptingSessionState> state,
                                                   std::shared_ptr<MicrophonePermission> permission)
    : m_state(std::move(state)), m_permission(std::move(permission))
{
}

QFuture<bool> PrompterMicrophoneAccess::ensureMicrophonePermission(QString purpose)
{
    auto self = shared_from_this();
    const auto statusPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus status = co_await statusPending;
    if (!m_state->mounted())
        co_return false;
    switch (status) {
    case MicrophonePermissionStatus::authorized:
        co_return true;
    case MicrophonePermissionStatus::denied:
    case MicrophonePermissionStatus::restricted:
        co_return showMicrophoneDeniedSnack(status);
    case MicrophonePermissionStatus::notDetermined:
        break;
    }
    const auto agreedPending = m_state->host().showMicrophoneExplanationDialog(purpose);
    const bool agreed = co_await agreedPending;
    // Declining the explanation gives false without a snack, and the system request is not made.
    if (!agreed || !m_state->mounted())
        co_return false;
    const auto requestPending = m_permission->requestMicrophonePermission();
    if (co_await requestPending)
        co_return true;
    // The request yields only yes or no, so the status is queried again to tell restricted from
    // denied and pick the right message.
    const auto afterPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus after = co_await afterPending;
    co_return showMicrophoneDeniedSnack(after);
}

bool PrompterMicrophoneAccess::showMicrophoneDeniedSnack(MicrophonePermissionStatus status)
{
    if (!m_state->mounted())
        return false;
    // Clears a snack still on show before the new message, whichever of the two it is.
    m_state->host().hideSnack();
    // This message comes without a settings button, since the limit is set by the system.
    if (status == MicrophonePermissionStatus::restricted) {
        m_state->showSnackMessage(QCoreApplication::translate(
            "TeleprompterSession",
            "Microphone access is restricted by the system (for example, parental controls), so it "
            "can't be used."));
        return false;
    }
    // The snack's button may be pressed after the permission object is gone; held weakly, it is
    // not kept alive and the press does nothing.
    std::weak_ptr<MicrophonePermission> weak = m_permission;
    m_state->host().showSnack(PrompterSnack{
        QCoreApplication::translate("TeleprompterSession", "Microphone access was denied. Allow Oratelle to use the "
                                                           "microphone in the sound settings, then try again."),
        QCoreApplication::translate("TeleprompterSession", "Open Sound Settings"), [weak] {
            if (const auto permission = weak.lock())
                ignoringErrors(permission->openMicrophoneSettings());
        }});
    return false;
}

QFuture<bool> PrompterMicrophoneAccess::canOpenSoundSettings() const
{
    return m_permission->canOpenMicrophoneSettings();
}

void PrompterMicrophoneAccess::openSoundSettings()
{
    // Does nothing once the screen is gone, and a failure to open the settings is ignored.
    if (m_state->mounted())
        ignoringErrors(m_permission->openMicrophoneSettings());
}
