#pragma once
// The output picker's state and operations: the external displays offered (last used first),
// loading, the display choice, one output action at a time, and the desktops-behaviour and
// click-through switches that show a change at once and go back when it fails.
#include "output/PrompterOutputRecords.h"

#include <QObject>
#include <functional>

struct PrompterOutputPickerConfig {
    std::function<QFuture<QList<PrompterOutputDisplay>>()> listDisplays;
    std::function<QFuture<void>()> showFloating;
    std::function<QFuture<void>(qint64 screenId)> showExternal;
    std::function<QFuture<void>()> closeOutput;
    QString preferredMode = QStringLiteral("floating");
    std::optional<QString> preferredDisplayName;
    PrompterDesktopsBehavior desktopsBehavior = PrompterDesktopsBehavior::currentDesktop;
    std::function<QFuture<void>(PrompterDesktopsBehavior behavior)> onDesktopsBehaviorChanged;
    bool clickThrough = false;
    std::function<QFuture<void>(bool enabled)> onClickThroughChanged;
};

// Built-in displays left out; the first display named preferredName moved to the front.
QList<PrompterOutputDisplay> offeredOutputDisplays(const QList<PrompterOutputDisplay> &displays,
                                                   const std::optional<QString> &preferredName);

class OutputPickerState : public QObject
{
    Q_OBJECT
public:
    explicit OutputPickerState(PrompterOutputPickerConfig config, QObject *parent = nullptr);

    const PrompterOutputPickerConfig &config() const { return m_config; }
    // Takes a new desktops behaviour or click-through only where the old one is still shown.
    void replaceConfig(PrompterOutputPickerConfig config);

    QList<PrompterOutputDisplay> displays() const { return m_displays; }
    bool loading() const { return m_loading; }
    bool choosingDisplay() const { return m_choosingDisplay; }
    bool busy() const { return m_busy; }
    bool loadFailed() const { return m_loadFailed; }
    bool changeFailed() const { return m_changeFailed; }
    PrompterDesktopsBehavior desktopsBehavior() const { return m_desktopsBehavior; }
    bool clickThrough() const { return m_clickThrough; }

    void loadOutputDisplays();
    // Ignored while busy; a success asks the dialog to close.
    void runPickerAction(std::function<QFuture<void>()> action);
    void setPickerDesktopsBehavior(PrompterDesktopsBehavior behavior);
    void setPickerClickThrough(bool enabled);
    // The external row: straight to a single display, else the display list.
    void chooseExternal();

signals:
    void changed();
    void closeRequested();

private:
    PrompterOutputPickerConfig m_config;
    QList<PrompterOutputDisplay> m_displays;
    bool m_loading = true;
    bool m_choosingDisplay = false;
    bool m_busy = false;
    bool m_loadFailed = false;
    bool m_changeFailed = false;
    PrompterDesktopsBehavior m_desktopsBehavior;
    bool m_clickThrough;
};
