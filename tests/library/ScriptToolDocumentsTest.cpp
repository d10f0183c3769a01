// The document commands of script-tool, run as a separate program.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Needs ORATELLE_BINARY_DIR to name the directory that holds script-tool, and waits up to 60
// seconds for it to end. The environment applies to the child process only.
ToolRun runScriptTool(const QStringList &args,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("ORATELLE_BINARY_DIR") + QStringLiteral("/script-tool"), args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file closes as it goes out of scope, so the bytes are on disk before the tool opens the
    // path.
    return path;
}

} // namespace

TEST(ScriptToolDocuments, ImportPrintsTitleAndTextOrTheError)
{
    QTemporaryDir dir;
    const ToolRun notes =
        runScriptTool({QStringLiteral("import"), writeFile(dir, QStringLiteral("Notes.TXT"),
                                                           "\xEF\xBB\xBFHello\r\nworld\r\n\r\nSecond\r\npara\r\n")});
    ASSERT_EQ(notes.exitCode, 0) << notes.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(notes.out).object();
    EXPECT_EQ(object.value("title").toString(), QStringLiteral("Notes"));
    // The byte order mark is gone, the single line break has become a space and the blank line
    // still separates two paragraphs.
    EXPECT_EQ(object.value("text").toString(), QStringLiteral("Hello world\n\nSecond para"));

    const ToolRun invalid = runScriptTool({QStringLiteral("import"), writeFile(dir, QStringLiteral("b.txt"), "a\xFF")});
    // The byte FF cannot occur in UTF-8, so it becomes the replacement character and does not fail
    // the import.
    EXPECT_EQ(QJsonDocument::fromJson(invalid.out).object().value("text").toString(), QStringLiteral("a\uFFFD"));

    const ToolRun rtf = runScriptTool({QStringLiteral("import"), writeFile(dir, QStringLiteral("x.rtf"), "{\\rtf1}")});
    EXPECT_EQ(rtf.exitCode, 1);
    EXPECT_EQ(rtf.err, QByteArray("Unsupported document type: rtf\n"));
    // Errors go to the error stream alone, so a reader of the output never meets half a JSON
    // object.
    EXPECT_TRUE(rtf.out.isEmpty());
}
