// The microphone before a start: the permission asked after the app's own explanation, and the
// snack that says why listening cannot start when it is denied or restricted. After a failed
// start: the desktop's sound settings and the speech model's folder, which the error card opens.
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/UrlLauncher.h"
#include "speech/permission/MicrophonePermission.h"

#include <QCoreApplication>
#include <QDir>

// Settles whether the microphone may be used and helps the user when it may not. An authorized
// status passes at once, a denied or restricted one leads to a snack bar, and an undecided one
// goes through the explanation dialog before the system is asked. Each path that shows the snack
// bar gives false, so a caller needs just the one answer. The remaining methods open the sound
// settings or the speech model's folder, and do so only while the screen is mounted.
QFuture<bool> TeleprompterSession::ensureMicrophonePermission(QString purpose)
{
    auto self = shared_from_this();
    const auto statusPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus status = co_await statusPending;
    // The screen may have gone during the wait, and then there is nowhere to show a dialog or
    // snack bar.
    if (!mounted())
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
    const auto agreedPending = m_host.showMicrophoneExplanationDialog(purpose);
    const bool agreed = co_await agreedPending;
    if (!agreed || !mounted())
        co_return false;
    const auto requestPending = m_permission->requestMicrophonePermission();
    if (co_await requestPending)
        co_return true;
    // A refused request gives no reason, so the status is read again to choose between the denied
    // and the restricted message.
    const auto afterPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus after = co_await afterPending;
    co_return showMicrophoneDeniedSnack(after);
}

// The result is false in every case, so that callers can return it directly as their own answer.
bool TeleprompterSession::showMicrophoneDeniedSnack(MicrophonePermissionStatus status)
{
    if (!mounted())
        return false;
    m_host.hideSnack();
    // A system restriction gets no settings button, unlike a plain denial.
    if (status == MicrophonePermissionStatus::restricted) {
        showSnackMessage(QCoreApplication::translate(
            "TeleprompterSession",
            "Microphone access is restricted by the system (for example, parental controls), so it "
            "can't be used."));
        return false;
    }
    // The snack bar's action may be pressed after the session has gone; a weak pointer neither
    // keeps it alive nor dangles.
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    m_host.showSnack(PrompterSnack{
        QCoreApplication::translate("TeleprompterSession", "Microphone access was denied. Allow Oratelle to use the "
                                                           "microphone in the sound settings, then try again."),
        QCoreApplication::translate("TeleprompterSession", "Open Sound Settings"), [weak] {
            if (auto self = weak.lock(); self && self->m_permission)
                ignoringErrors(self->m_permission->openMicrophoneSettings());
        }});
    return false;
}

QFuture<bool> TeleprompterSession::canOpenSoundSettings() const
{
    // Without a permission service the answer is an immediate no.
    return m_permission ? m_permission->canOpenMicrophoneSettings() : ::readyFuture(false);
}

void TeleprompterSession::openSoundSettings()
{
    if (m_permission && mounted())
        ignoringErrors(m_permission->openMicrophoneSettings());
}

void TeleprompterSession::openSpeechModelFolder(const QString &folder)
{
    if (!mounted())
        return;
    // Also succeeds when the folder already exists. If it cannot be made, opening it is not tried
    // and the message is shown.
    const bool made = QDir().mkpath(folder);
    const std::shared_ptr<UrlLauncher> launcher = m_container->read(urlLauncherProvider);
    if (!made || !launcher->openFolder(folder))
        showSnackMessage(QCoreApplication::translate("TeleprompterSession", "The folder could not be opened."));
}
