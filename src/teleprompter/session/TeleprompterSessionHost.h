#pragma once
// What a prompting session shows and asks through its screen: snack bars, the microphone
// explanation, the stop-recording question, closing the route, and the prompter itself.
#include "teleprompter/session/PrompterSnack.h"

#include <QFuture>
#include <QString>

class TeleprompterSessionHost
{
public:
    virtual ~TeleprompterSessionHost() = default;
    virtual bool isMounted() const = 0;
    // Hides the current snack bar first.
    virtual void showSnack(const PrompterSnack &snack) = 0;
    virtual void hideSnack() = 0;
    // "Continue" gives true; "Not now" or any other dismissal false.
    virtual QFuture<bool> showMicrophoneExplanationDialog(const QString &purpose) = 0;
    virtual QFuture<bool> confirmStopRecording() = 0;
    virtual void closeRoute() = 0;
    // The script can show: show the prompter in place of the loading indicator. Its voice follow
    // may still be loading (the session's isPrepared() tells). Told once.
    virtual void showPrompter() {}
};
