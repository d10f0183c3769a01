#include "host/HostStartup.h"

#include "core/BoundedRead.h"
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
