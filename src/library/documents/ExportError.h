#pragma once
// A failed export: its text follows "Export Failed: ".
#include <QString>
#include <stdexcept>

class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
