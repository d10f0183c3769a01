#pragma once
#include <QStringList>
#include <optional>

// "import FILE" and "export ..." of script-tool; nothing when args name another command.
std::optional<int> runDocumentCommand(const QStringList &args);
// True when the command needs a QGuiApplication (it draws).
bool documentCommandNeedsGui(const QStringList &args);
