/*
 * Builds a calling screen whose callbacks can be called after the widget has been destroyed: each
 * holds a QPointer, which turns null with its target, and then does nothing.
 */
#include "library/ui/WidgetCallingScreen.h"

#include "core/ui/MessageArea.h"
#include "library/ui/ImportProgressDialog.h"

CallingScreen callingScreenOf(QWidget *widget, ProviderContainer &container)
{
    // Without a widget there is no message area, and messages are silently dropped.
    const QPointer<MessageArea> messages = widget ? MessageArea::of(widget) : nullptr;
    const QPointer<QWidget> screen(widget);
    return CallingScreen{widget, &container,
                         [messages](const SnackMessage &message) {
                             if (messages)
                                 messages->showMessage(message.text, message.actionLabel, message.action);
                         },
                         [screen](const QString &fileName, std::shared_ptr<ImportProgress> progress) {
                             if (screen)
                                 new ImportProgressDialog(screen->window(), fileName, std::move(progress));
                         }};
}
