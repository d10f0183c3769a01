#pragma once
// Opens the output picker for a teleprompter screen, at most one at a time: from the chrome's
// output button and from the output window's showOutputPicker command.
#include "output/PrompterOutputMainCoordinator.h"
#include "output/ui/PrompterOutputPicker.h"

#include <QPointer>

class OutputPickerLauncher
{
public:
    struct Screen {
        QPointer<QWidget> widget;
        std::function<std::shared_ptr<PrompterOutputMainCoordinator>()> coordinator;
        // False once the screen's exit sequence has started.
        std::function<bool()> active = [] { return true; };
        std::function<bool()> clickThrough;
        std::function<QFuture<void>(bool enabled)> setClickThrough;
    };

    explicit OutputPickerLauncher(Screen screen) : m_screen(std::move(screen)) {}

    // Completes when the dialog has closed, or at once when none opens.
    QFuture<void> openOutputPicker();
    bool isOpen() const { return m_open.has_value(); }
    PrompterOutputPicker *picker() const { return m_picker; }
    // The screen the picker opens over from now on.
    void setWidget(QWidget *widget) { m_screen.widget = widget; }
    // An open picker takes a click-through setting changed elsewhere (where it still shows the old one).
    void refreshClickThrough();

private:
    QFuture<void> run(std::shared_ptr<PrompterOutputMainCoordinator> coordinator, QPointer<QWidget> widget,
                      quint64 token);

    Screen m_screen;
    std::optional<quint64> m_open;
    quint64 m_nextToken = 1;
    QPointer<PrompterOutputPicker> m_picker;
    // Lets a running opening notice that the launcher has gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
