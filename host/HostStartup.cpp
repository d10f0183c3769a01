#include "host/HostStartup.h"

#include <QFile>
#include <QStringDecoder>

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

std::optional<QString> readImportText(const QString &source)
{
    QFile file;
    const bool opened = source == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                     : (file.setFileName(source), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void preferX11WhenAvailable()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}
