#pragma once
// Errors of showing the output. Their descriptions go to the main engine as the message of an
// "output_operation_failed" reply.
#include <QString>
#include <variant>

struct PrompterWindowManagerError {
    enum class Case { displayUnavailable, displayIsBuiltIn, displayReservedForMainWindow };
    Case kind = Case::displayUnavailable;
    quint32 displayId = 0;

    QString localizedDescription() const;
    bool operator==(const PrompterWindowManagerError &other) const = default;
};

// Raised by the resource factory when the output engine does not start.
struct PrompterWindowError {
    enum class Case { engineStartFailed };
    Case kind = Case::engineStartFailed;

    QString localizedDescription() const;
    bool operator==(const PrompterWindowError &other) const = default;
};

using PrompterOutputError = std::variant<PrompterWindowManagerError, PrompterWindowError>;

QString localizedDescription(const PrompterOutputError &error);
