#pragma once
// The two failure kinds of the alignment engine: a contract violation that names the
// argument, a fixed message and the offending value; and a call out of order.
#include <QString>
#include <stdexcept>

class AlignmentArgumentError : public std::invalid_argument
{
public:
    AlignmentArgumentError(QString name, QString message, QString invalidValue = QString());

    const QString &name() const { return m_name; }
    const QString &message() const { return m_message; }
    const QString &invalidValue() const { return m_value; }

private:
    QString m_name;
    QString m_message;
    QString m_value;
};

class AlignmentStateError : public std::logic_error
{
public:
    explicit AlignmentStateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};
