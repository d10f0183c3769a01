/*
 * Gives each reason for not showing the output a fixed English sentence, with the free function
 * picking it by the error type the variant holds.
 */
#include "host/PrompterWindowManagerError.h"

QString PrompterWindowManagerError::localizedDescription() const
{
    switch (kind) {
    case Case::displayIsBuiltIn:
        return QStringLiteral("The built-in display cannot be used as an external output.");
    case Case::displayReservedForMainWindow:
        return QStringLiteral("The display hosting the main window cannot be used as output.");
    case Case::displayUnavailable:
        break;
    }
    return QStringLiteral("The selected external display is no longer available.");
}

QString PrompterWindowError::localizedDescription() const
{
    return QStringLiteral("The prompter output engine could not be started.");
}

QString localizedDescription(const PrompterOutputError &error)
{
    // The generic lambda is compiled for both alternatives, so a type added to PrompterOutputError
    // needs its own localizedDescription().
    return std::visit([](const auto &value) { return value.localizedDescription(); }, error);
}
