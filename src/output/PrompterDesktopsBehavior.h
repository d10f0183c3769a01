#pragma once
// On which desktops (EWMH workspaces) the floating output window shows, and whether it stays
// above full-screen windows. The main window, the host and the host's stored preference name a
// behaviour by the same text.
#include <QString>
#include <QVariant>
#include <optional>

enum class PrompterDesktopsBehavior { currentDesktop, allDesktops, allDesktopsAboveFullScreen };

QString desktopsBehaviorName(PrompterDesktopsBehavior behavior);
// Exactly one of the names; anything else gives none.
std::optional<PrompterDesktopsBehavior> desktopsBehaviorFromName(const QString &name);
// A value naming a behaviour gives it; anything else gives currentDesktop.
PrompterDesktopsBehavior parseDesktopsBehavior(const QVariant &value);
