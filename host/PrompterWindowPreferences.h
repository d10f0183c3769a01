#pragma once
// The output window's stored preferences. Every property reads or writes the store at each
// access; nothing is cached. The store is the host's own "host-defaults.json" beside the app's
// preferences.json (two stores on one file would lose each other's writes).
#include "core/PreferencesStore.h"
#include "host/PrompterScreen.h"

#include <QRectF>
#include <memory>
#include <optional>

class PrompterWindowPreferences
{
public:
    static inline const QString floatingFrameKey = QStringLiteral("OratellePrompterFloatingFrame");
    static inline const QString lastModeKey = QStringLiteral("OratellePrompterLastMode");
    static inline const QString lastDisplayNameKey = QStringLiteral("OratellePrompterLastDisplayName");
    static inline const QString lastFloatingDisplayIdKey = QStringLiteral("OratellePrompterLastFloatingDisplayID");
    // Stored preferences keep the key's old name.
    static inline const QString lastDesktopsBehaviorKey = QStringLiteral("OratellePrompterLastSpacesBehavior");
    static inline const QString lastBodyPassthroughKey = QStringLiteral("OratellePrompterLastBodyPassthrough");

    explicit PrompterWindowPreferences(std::shared_ptr<PreferencesStore> defaults);

    // "host-defaults.json" in the folder of PreferencesStore::defaultPath().
    static QString defaultPath();

    // Stored as "{{x, y}, {width, height}}"; text that does not parse reads as the empty rectangle.
    std::optional<QRectF> floatingFrame() const;
    void setFloatingFrame(const QRectF &frame);

    std::optional<QString> lastMode() const;
    void setLastMode(const QString &mode);

    std::optional<QString> lastDisplayName() const;
    void setLastDisplayName(const std::optional<QString> &name); // none removes the key

    // A missing value, one that is not a number, and 0 read as none.
    std::optional<quint32> lastFloatingDisplayID() const;
    void setLastFloatingDisplayID(std::optional<quint32> id); // none removes the key

    // Any text but the three raw values reads as currentDesktop.
    PrompterDesktopsBehavior lastDesktopsBehavior() const;
    void setLastDesktopsBehavior(PrompterDesktopsBehavior behavior);

    bool lastBodyPassthrough() const;
    void setLastBodyPassthrough(bool enabled);

    // "{{x, y}, {width, height}}"; text that does not read as four finite numbers gives the
    // empty rectangle.
    static QString rectText(const QRectF &rect);
    static QRectF rectFromText(const QString &text);

    std::shared_ptr<PreferencesStore> defaults;
};
