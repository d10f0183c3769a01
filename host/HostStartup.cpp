/*
 * Turns the command line into a HostStartOptions, supplies the help and version texts, reads the
 * text to import and picks the Qt platform. Nothing here prints or exits: a failure comes back as
 * text in refusal or failure, and the caller decides what to do with it. The import source found
 * by parseHostStartOptions is what readImportText takes. preferX11WhenAvailable works through the
 * environment, so it has to run before QApplication is constructed.
 */
#include "host/HostStartup.h"

#include "core/BoundedRead.h"
#include "core/BuildConfig.h"
#include "core/StateError.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/TextDecoding.h"

#include <QCommandLineParser>
#include <QFile>

namespace {
// QApplication's own options, read by it from the same command line.
const QStringList qtValueOptions = {QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
                                    QStringLiteral("display"),         QStringLiteral("geometry"),
                                    QStringLiteral("style"),           QStringLiteral("stylesheet"),
                                    QStringLiteral("qmljsdebugger")};
// These take no value. Listed among the value options, "-reverse" would swallow the argument after
// it.
const QStringList qtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb")};
} // namespace

HostStartOptions parseHostStartOptions(const QStringList &arguments)
{
    // parse(), used below, reports a bad line by returning false, where process() would print the
    // error and end the program. Positional arguments are not examined, so they cause no refusal.
    QCommandLineParser parser;
    // "-platform xcb" as Qt writes its options; "-h" is a name of its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption checkInstallation(QStringLiteral("check-installation"));
    const QCommandLineOption importText(QStringLiteral("import-text"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption openOutput(QStringLiteral("open-output"), QString(), QStringLiteral("MODE"));
    parser.addOptions({help, version, checkInstallation, importText, openOutput});
    // An undeclared option makes parse() fail, so Qt's names are declared although their values
    // are not read here. In "-style fusion", this makes "fusion" the value of style.
    for (const QString &name : qtValueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("VALUE")));
    for (const QString &name : qtFlagOptions)
        parser.addOption(QCommandLineOption(name));

    HostStartOptions options;
    // The parser skips the program's name.
    if (!parser.parse(QStringList{QStringLiteral("Oratelle")} + arguments)) {
        // Only refusal is filled on this path; the other fields keep their defaults.
        options.refusal = parser.errorText();
        return options;
    }
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    options.checkInstallation = parser.isSet(checkInstallation);
    if (parser.isSet(importText)) {
        // "--import-text" as the last argument already fails in parse(), while "--import-text="
        // parses with an empty value and is caught here. The field is set even then, so refusal
        // must be checked before the source is used.
        options.importTextSource = parser.value(importText);
        if (options.importTextSource->isEmpty())
            options.refusal = QStringLiteral("--import-text needs a FILE (- reads standard input).");
    }
    if (parser.isSet(openOutput)) {
        // "--open-output=wide" leaves "wide" in openOutput next to the refusal. If the import
        // option was refused as well, this refusal replaces the earlier text.
        options.openOutput = parser.value(openOutput);
        if (*options.openOutput != QLatin1String("floating") && *options.openOutput != QLatin1String("external"))
            options.refusal =
                QStringLiteral("--open-output takes floating or external, not '%1'.").arg(*options.openOutput);
    }
    return options;
}

QString hostUsageText()
{
    return QStringLiteral(
        "Usage: Oratelle [OPTION]\n"
        "A teleprompter whose scroll follows the speaker's voice.\n"
        "\n"
        "  --import-text FILE           make the text of FILE a new script (- reads standard input);\n"
        "                               a PDF or DOCX file is read as that document; a running\n"
        "                               Oratelle opens it\n"
        "  --open-output=floating|external\n"
        "                               open the newest script in the prompter with its output window\n"
        "  --check-installation         report where the library, assets, speech model and decode\n"
        "                               worker are found, and start the worker once\n"
        "  --help                       print these options and exit\n"
        "  --version                    print the version and exit\n"
        "\n"
        "ORATELLE_UI_SCRIPT=FILE runs the lines of FILE once the home has painted; docs/USER.md\n"
        "(\"Driving the app by script\") lists the lines a script may hold.\n");
}

QString hostVersionText()
{
    // The two-string arg() fills both places in one pass, so a "%2" inside the version text would
    // not be replaced.
    return QStringLiteral("Oratelle %1 (build %2)\n")
        .arg(QString::fromUtf8(buildconfig::appVersion), QString::fromUtf8(buildconfig::buildNumber));
}

ImportTextRead readImportText(const QString &source)
{
    // The whole source is compared, so "./-" still names a file. Standard input gets no extension
    // below and is therefore decoded as text, whatever bytes are piped in.
    const bool standardInput = source == QLatin1String("-");
    const QString name = standardInput ? QStringLiteral("standard input") : QStringLiteral("\"%1\"").arg(source);
    // A document is read by its reader, as the editor's Import File reads it.
    const QString extension = standardInput ? QString() : documentExtension(source);
    if (extension == QLatin1String("pdf") || extension == QLatin1String("docx")) {
        // The document reader reports trouble by throwing; catching everything here gives the
        // caller one form of failure for documents and text files alike.
        try {
            return {readDocumentFileNow(source).text, QString()};
        } catch (...) {
            return {std::nullopt,
                    QStringLiteral("Oratelle could not read %1: %2.").arg(name, errorText(std::current_exception()))};
        }
    }
    QFile file;
    // The comma sets the file name before open() runs. If opening fails, the bytes below become an
    // empty array, not an empty optional.
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    // The app refuses a larger document at every start: the read stops at its limit.
    const std::optional<QByteArray> bytes = opened ? readAtMost(file, maxImportFileBytes) : QByteArray();
    // Tested before the size, so a read that failed part way gives the system's reason, not
    // shortened text or the too-large message.
    if (!opened || file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("Oratelle could not read %1: %2.").arg(name, file.errorString())};
    if (!bytes)
        return {std::nullopt, QStringLiteral("Oratelle could not read %1: %2.").arg(name, documentTooLargeText())};
    return {decodeImportedText(*bytes), QString()};
}

void preferX11WhenAvailable()
{
    // An empty QT_QPA_PLATFORM still counts as a choice, while an empty DISPLAY counts as no
    // display.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // A Wayland session that sets DISPLAY for XWayland gets xcb too. A "-platform" option still
    // overrides this variable.
    qputenv("QT_QPA_PLATFORM", "xcb");
}
