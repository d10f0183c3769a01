// script-tool import FILE
//   Prints {"title":…,"text":…} of the document as the app imports it.
// script-tool export --format pdf|markdown|txt --title T [--description D] [--created ISO] [--updated ISO] FILE
//   FILE is the content. pdf: writes the export file into the temporary directory and prints its
//   path; markdown and txt: print the text the share sheet would get.
#include "DocumentCommands.h"

#include "library/ScriptRecords.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/ScriptExporter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>

namespace {

// Runs the import and export commands and turns their outcome into an exit status.
// runDocumentCommand picks the command by the first argument; the command writes its result to
// stdout and reports trouble by throwing. The exceptions are caught in that one place, printed to
// stderr and mapped to 2 for wrong usage or 1 for other failures. An empty optional instead of a
// status means that the arguments were not handled here.
void printLine(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

int importCommand(const QString &path)
{
    const ImportedDocument document = readDocumentFileNow(path);
    // Compact JSON escapes line breaks inside the text, so the whole document stays on one output
    // line.
    printLine(
        QJsonDocument(QJsonObject{{"title", document.title}, {"text", document.text}}).toJson(QJsonDocument::Compact));
    return 0;
}

// A type of its own lets runDocumentCommand tell wrong usage from other failures. Being a
// std::exception as well, it must be caught before the general handler.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Text without an offset is read as local time and kept; text with one is converted. 10:00:00Z
// becomes 12:00 where local time is two hours ahead of UTC.
QDateTime parseLocalTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw UsageError("invalid date-time: " + text.toStdString());
    // Dates are kept as local times, as the library stores them.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toLocalTime();
    return time;
}

int exportCommand(const QStringList &args)
{
    QString format;
    QString path;
    OraScript script;
    std::optional<QString> title;
    // Taken once, so both dates are identical when neither option is given.
    const QDateTime now = QDateTime::currentDateTime();
    script.createdAt = now;
    script.updatedAt = now;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Moves i on to the value, and the loop's own step then passes it: in "export --title T
        // FILE" the option at 1 takes 2 and the loop goes on at 3. The next argument is taken
        // whatever it looks like, even if it starts with "--".
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError("missing value for " + arg.toStdString());
            return args.at(++i);
        };
        if (arg == QLatin1String("--format"))
            format = value();
        else if (arg == QLatin1String("--title"))
            title = value();
        else if (arg == QLatin1String("--description"))
            script.description = value();
        else if (arg == QLatin1String("--created"))
            script.createdAt = parseLocalTime(value());
        else if (arg == QLatin1String("--updated"))
            script.updatedAt = parseLocalTime(value());
        else if (path.isEmpty() && !arg.startsWith(QLatin1String("--")))
            path = arg;
        else
            throw UsageError("unexpected argument: " + arg.toStdString());
    }
    // The title is optional in type so that an empty one, given on purpose, passes while a missing
    // one does not.
    if (!title || path.isEmpty())
        throw UsageError("export needs --title and FILE");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()).toStdString());
    script.title = *title;
    script.content = QString::fromUtf8(file.readAll());
    script.wordCount = scriptCharCount(script.content);

    if (format == QLatin1String("pdf")) {
        printLine(ScriptExporter().writePdfExportFileNow(script).toUtf8());
    } else if (format == QLatin1String("markdown")) {
        // Written without an added newline, so stdout holds exactly the exported text.
        const QByteArray text = markdownExportText(script).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    } else if (format == QLatin1String("txt")) {
        const QByteArray text = script.content.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    } else {
        // A missing --format also ends here, but only after the file was read, so an unreadable
        // file is reported first.
        throw UsageError("--format must be pdf, markdown or txt");
    }
    return 0;
}

} // namespace

// Only the command word counts, so this is true for markdown and txt exports too.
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
            // A wrong argument count for import gives the empty optional, whereas bad export
            // arguments throw and give 2.
            if (args.size() != 2)
                return std::nullopt;
            return importCommand(args.at(1));
        }
        if (args.at(0) == QLatin1String("export"))
            return exportCommand(args);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return std::nullopt;
}
