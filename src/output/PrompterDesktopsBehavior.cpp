/*
 * Converts between the behaviour and its text, with desktopsBehaviorName as the single table for
 * both directions.
 */
#include "output/PrompterDesktopsBehavior.h"

QString desktopsBehaviorName(PrompterDesktopsBehavior behavior)
{
    // The names of the other platform's "Spaces": the channels and the stored preference carry them.
    switch (behavior) {
    case PrompterDesktopsBehavior::allDesktops:
        return QStringLiteral("allSpaces");
    case PrompterDesktopsBehavior::allDesktopsAboveFullScreen:
        return QStringLiteral("allSpacesAboveFullScreen");
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case PrompterDesktopsBehavior::currentDesktop:
        break;
    }
    return QStringLiteral("currentSpace");
}

std::optional<PrompterDesktopsBehavior> desktopsBehaviorFromName(const QString &name)
{
    // Searching through desktopsBehaviorName keeps both directions in step. The match is
    // case-sensitive, and a new behaviour must be added to this list or its name won't be found.
    for (PrompterDesktopsBehavior behavior :
         {PrompterDesktopsBehavior::currentDesktop, PrompterDesktopsBehavior::allDesktops,
          PrompterDesktopsBehavior::allDesktopsAboveFullScreen}) {
        if (desktopsBehaviorName(behavior) == name)
            return behavior;
    }
    return std::nullopt;
}

PrompterDesktopsBehavior parseDesktopsBehavior(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return PrompterDesktopsBehavior::currentDesktop;
    return desktopsBehaviorFromName(value.toString()).value_or(PrompterDesktopsBehavior::currentDesktop);
}
