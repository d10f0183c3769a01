#pragma once
// What the output engine starts with: the app language from the library's settings record.
#include <QStringList>
#include <optional>

namespace MainWindowConfiguration {

// Reads "app_settings" from the library's preferences file (read-only; the file is never moved
// or rewritten, even when broken). One argument, the settings' non-empty "language"; none when
// the file or the record is missing or unreadable.
std::optional<QStringList> outputEntrypointArguments(const QString &preferencesPath);

} // namespace MainWindowConfiguration
