/*
 * Builds the texts that the two alignment exceptions carry to their standard base classes.
 */
#include "alignment/AlignmentErrors.h"

namespace {
// Leaves out the parts that are empty: name "n", message "bad" and value "-1" give "Invalid
// argument (n): bad: -1".
std::string describe(const QString &name, const QString &message, const QString &value)
{
    QString text = QStringLiteral("Invalid argument");
    if (!name.isEmpty())
        text += QStringLiteral(" (%1)").arg(name);
    text += QStringLiteral(": ") + message;
    if (!value.isEmpty())
        text += QStringLiteral(": ") + value;
    return text.toStdString();
}
} // namespace

// The base class is initialised before the members, so describe reads all three strings before
// they are moved from.
AlignmentArgumentError::AlignmentArgumentError(QString name, QString message, QString invalidValue)
    : std::invalid_argument(describe(name, message, invalidValue)), m_name(std::move(name)),
      m_message(std::move(message)), m_value(std::move(invalidValue))
{
}

AlignmentStateError::AlignmentStateError(const QString &message) : std::logic_error(message.toStdString()) {}
