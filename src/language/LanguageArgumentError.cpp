/*
 * Keeps the three parts of an argument error for its accessors and joins them into the text that
 * what() returns.
 */
#include "language/LanguageArgumentError.h"

namespace {

// An empty name or value drops out with its punctuation: "units", "bad", "3" gives "Invalid
// argument (units): bad: 3".
std::string describe(const QString &name, const QString &message, const QString &invalidValue)
{
    QString text = QStringLiteral("Invalid argument");
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
    text += QStringLiteral(": ") + message;
    if (!invalidValue.isEmpty())
        text += QStringLiteral(": ") + invalidValue;
    return text.toStdString();
}

} // namespace

LanguageArgumentError::LanguageArgumentError(const QString &name, const QString &message, const QString &invalidValue)
    : std::invalid_argument(describe(name, message, invalidValue)), m_name(name), m_message(message),
      m_invalidValue(invalidValue)
{
}
