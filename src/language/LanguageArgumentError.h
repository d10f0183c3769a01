#pragma once
// A contract violation in the language packs and the script compiler: the
// argument's name, a fixed message and the offending value.
#include <QString>
#include <stdexcept>

class LanguageArgumentError : public std::invalid_argument
{
public:
    LanguageArgumentError(const QString &name, const QString &message, const QString &invalidValue);

    QString name() const { return m_name; }
    QString message() const { return m_message; }
    // A readable form of the offending value (a number, a unit, a span).
    QString invalidValue() const { return m_invalidValue; }

private:
    QString m_name;
    QString m_message;
    QString m_invalidValue;
};
