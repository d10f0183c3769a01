// script-tool import FILE
//   Prints {"title":…,"text":…} of the document as the app imports it.
#include "DocumentCommands.h"

#include "library/documents/DocumentImport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>

namespace {

void printLine(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

int importCommand(const QString &path)
{
    const ImportedDocument document = readDocumentFileNow(path);
    printLine(QJsonDocument(QJsonObject{{"title", document.title}, {"text", document.text}}).toJson(QJsonDocument::Compact));
    return 0;
}

} // namespace

bool documentCommandNeedsGui(const QStringList &args)
{
    return !args.isEmpty() && args.at(0) == QLatin1String("export");
}

std::optional<int> runDocumentCommand(const QStringList &args)
{
    if (args.isEmpty())
        return std::nullopt;
    try {
        if (args.at(0) == QLatin1String("import")) {
            if (args.size() != 2)
                return std::nullopt;
            return importCommand(args.at(1));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return std::nullopt;
}
