#pragma once
// The two failures a script load tells apart: the language pack cannot read some of
// the text, or the prompting session moved on while the load waited.
#include "core/StateError.h"

#include <QString>
#include <exception>
#include <stdexcept>

class UnsupportedReadingsError : public std::runtime_error
{
public:
    explicit UnsupportedReadingsError(const QString &packTypeName)
        : std::runtime_error((QStringLiteral("Alignment V2 lacks complete readings for ") + packTypeName).toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

class SessionChangedError : public StateError
{
public:
    SessionChangedError() : StateError(QStringLiteral("Teleprompter session changed during script load.")) {}
};

// The text the prompter shows for a failed load, in the UI language whose translator is
// installed: missing readings, or anything else.
QString scriptLoadFailureText(const std::exception_ptr &error);
