#include "host/HostStartup.h"

#include "core/BoundedRead.h"
#include "core/BuildConfig.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/TextDecoding.h"

#include <QFile>

HostStartOptions parseHostStartOptions(const QStringList &arguments)
{
    HostStartOptions options;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == QLatin1String("--import-text") && index + 1 < arguments.size())
            options.importTextSource = arguments.at(++index);
        else if (argument.startsWith(QLatin1String("--import-text=")))
            options.importTextSource = argument.section(QLatin1Char('='), 1);
        else if (argument.startsWith(QLatin1String("--open-output=")))
            options.openOutput = argument.section(QLatin1Char('='), 1);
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
        "                               a running Oratelle opens it\n"
        "  --open-output=floating|external\n"
        "                               open the newest script in the prompter with its output window\n"
        "  --check-installation         report where the library, assets, speech model and decode\n"
        "                               worker are found, and start the worker once\n"
        "  --help                       print these options and exit\n"
        "  --version                    print the version and exit\n"
        "\n"
        "ORATELLE_UI_SCRIPT=FILE runs the lines of FILE once the home has painted (see README.md).\n");
}

QString hostVersionText()
{
    return QStringLiteral("Oratelle %1 (build %2)\n")
        .arg(QString::fromUtf8(buildconfig::appVersion), QString::fromUtf8(buildconfig::buildNumber));
}

ImportTextRead readImportText(const QString &source)
{
    const bool standardInput = source == QLatin1String("-");
    QFile file;
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    // The app refuses a larger document at every start: the read stops at its limit.
    const std::optional<QByteArray> bytes = opened ? readAtMost(file, maxImportFileBytes) : QByteArray();
    const QString name = standardInput ? QStringLiteral("standard input") : QStringLiteral("\"%1\"").arg(source);
    if (!opened || file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("Oratelle could not read %1: %2.").arg(name, file.errorString())};
    if (!bytes)
        return {std::nullopt, QStringLiteral("Oratelle could not read %1: %2.").arg(name, documentTooLargeText())};
    return {decodeImportedText(*bytes), QString()};
}

void preferX11WhenAvailable()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}
