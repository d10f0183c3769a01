#pragma once
// The program's start-up options and the platform it runs on.
#include <QString>
#include <QStringList>
#include <optional>

// The running instance's notice that text was staged for import.
inline const QString serviceImportNotice = QStringLiteral("serviceImport");

struct HostStartOptions {
    // "--import-text FILE" (or "--import-text=FILE"); "-" is standard input.
    std::optional<QString> importTextSource;
    // "--open-output=floating" or "--open-output=external".
    std::optional<QString> openOutput;
};

HostStartOptions parseHostStartOptions(const QStringList &arguments);

// The text of a file (or of standard input for "-") as UTF-8; none when it cannot be read or
// is not UTF-8.
std::optional<QString> readImportText(const QString &source);

// Without a platform chosen (QT_QPA_PLATFORM), a session with an X display runs on xcb.
void preferX11WhenAvailable();
