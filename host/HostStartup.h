#pragma once
// The program's start-up options and the platform it runs on.
#include <QString>
#include <QStringList>
#include <optional>

// The running instance's notice that text was staged for import.
inline const QString serviceImportNotice = QStringLiteral("serviceImport");

struct HostStartOptions {
    bool help = false;              // "--help" or "-h"
    bool version = false;           // "--version"
    bool checkInstallation = false; // "--check-installation"
    // "--import-text FILE" (or "--import-text=FILE"); "-" is standard input.
    std::optional<QString> importTextSource;
    // "--open-output=floating" or "--open-output=external".
    std::optional<QString> openOutput;
    // Why the command line was refused (an unknown option, a missing or wrong value); empty when
    // it was not.
    QString refusal;
};

// The options after the program's name. Qt's own options (-platform, -style, ...) are let
// through for QApplication; other arguments (a link of the account e-mails) are left to their
// readers.
HostStartOptions parseHostStartOptions(const QStringList &arguments);

// "Oratelle --help": the options the program takes, one per line.
QString hostUsageText();
// "Oratelle --version": "Oratelle <version> (build <number>)".
QString hostVersionText();

// What "--import-text" read: the text, or why there is none.
struct ImportTextRead {
    std::optional<QString> text;
    QString failure; // for the person who ran the command, when there is no text

    bool operator==(const ImportTextRead &) const = default;
};

// The text of a file (or of standard input for "-"): a PDF or DOCX document (by its extension)
// through the document readers, anything else decoded as a text document is on import (UTF-8, or
// a legacy encoding of the UI languages).
ImportTextRead readImportText(const QString &source);

// Without a platform chosen (QT_QPA_PLATFORM), a session with an X display runs on xcb.
void preferX11WhenAvailable();
