/*
 * Runs window commands that arrive over a method channel against the main window. Each name is
 * matched in turn: a match acts on the widget and falls through to the shared success answer,
 * while an unknown name or a destroyed window answers not-implemented. The handler shares
 * ownership of the preferences store, which the strip commands use, but does not own the window.
 */
#include "host/DesktopWindowControlHandler.h"

#include "host/MainWindowPresetStore.h"
#include "host/WindowDesktops.h"

#include <QWidget>
#include <QWindow>

void setMainWindowAlwaysOnTop(QWidget *window, bool enabled)
{
    if (!window->windowHandle())
        window->winId(); // creates the QWindow
    QWindow *handle = window->windowHandle();
    handle->setFlag(Qt::WindowStaysOnTopHint, enabled);
    applyWindowDesktops(handle, enabled ? WindowDesktops::all : WindowDesktops::current, enabled);
}

void installDesktopWindowControlHandler(const MethodChannel &channel, QPointer<QWidget> window,
                                        std::shared_ptr<PreferencesStore> defaults)
{
    channel.setMethodCallHandler([window, defaults](const MethodCall &call, MethodResultCallback respond) {
        // The QPointer turns null once the widget is destroyed, so a late call is refused here
        // instead of reaching a dead window.
        QWidget *target = window.data();
        if (!target)
            return respond(MethodResult::notImplemented());
        const QString &method = call.method;
        if (method == QLatin1String("minimize")) {
            target->showMinimized();
        } else if (method == QLatin1String("zoom")) {
            if (target->isMaximized())
                target->showNormal();
            else
                target->showMaximized();
        } else if (method == QLatin1String("close")) {
            // The window's close event may refuse this; the caller gets success either way.
            target->close();
        } else if (method == QLatin1String("setAlwaysOnTop")) {
            // Only a Boolean counts; anything else means off.
            const QVariant enabled = call.arguments.toMap().value(QStringLiteral("enabled"));
            // toBool() alone would also accept the number 1 or the text "true", hence the type
            // check first.
            setMainWindowAlwaysOnTop(target, enabled.typeId() == QMetaType::Bool && enabled.toBool());
        } else if (method == QLatin1String("enterTopStripPreset")) {
            MainWindowPresetStore::enter(target, *defaults);
        } else if (method == QLatin1String("exitTopStripPreset")) {
            MainWindowPresetStore::exit(target, *defaults);
        } else {
            return respond(MethodResult::notImplemented());
        }
        respond(MethodResult::success());
    });
}
