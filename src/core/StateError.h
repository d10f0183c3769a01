#pragma once
// An operation was called while the app was in a state that does not allow it
// (a missing configuration, a service used before start-up set it up).
#include <QString>
#include <stdexcept>

class StateError : public std::runtime_error
{
public:
    explicit StateError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The text of an error as shown to the user: its message.
QString errorText(const std::exception_ptr &error);
