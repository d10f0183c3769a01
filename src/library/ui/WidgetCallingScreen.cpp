#include "library/ui/WidgetCallingScreen.h"

#include "core/ui/MessageArea.h"

CallingScreen callingScreenOf(QWidget *widget, ProviderContainer &container)
{
    const QPointer<MessageArea> messages = widget ? MessageArea::of(widget) : nullptr;
    return CallingScreen{widget, &container, [messages](const SnackMessage &message) {
                             if (messages)
                                 messages->showMessage(message.text, message.actionLabel, message.action);
                         }};
}
