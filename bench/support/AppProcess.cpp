/*
 * Prepares a home folder with a filled script library, runs the Oratelle program on copies of it
 * and collects the timing marks it prints. AppHome writes the library and lets the program do its
 * first-start work once; run() then copies that folder and hands the copy to runProgram(). There
 * standard output is split into lines, and readMemory() adds figures from /proc to each mark as it
 * is parsed.
 */
#include "AppProcess.h"

#include "BenchApplication.h"
#include "library/AppDatabase.h"
#include "library/DatabaseMaintenance.h"
#include "library/ScriptCollection.h"
#include "library/ScriptSearchIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace {

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

void readMemory(qint64 pid, AppMark &mark)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line "VmRSS:  204800 kB" loses its key and padding, leaving 204800, which becomes 200
        // MB.
        const auto kilobytes = [&line](const char *key) { return line.mid(qstrlen(key)).trimmed().split(' ').first(); };
        if (line.startsWith("VmRSS:"))
            mark.residentMB = kilobytes("VmRSS:").toDouble() / 1024;
        if (line.startsWith("VmHWM:"))
            mark.peakResidentMB = kilobytes("VmHWM:").toDouble() / 1024;
    }
}

} // namespace

QString oratelleProgram()
{
    if (qEnvironmentVariableIsSet("ORATELLE_PROGRAM"))
        return qEnvironmentVariable("ORATELLE_PROGRAM");
    // build/bench/<folder>/bench_x or build/bench/bench_x -> build/Oratelle
    QDir dir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    dir.cdUp();
    // From build/bench/support/bench_x the first step up gives build/bench/support, the loop stops
    // at build/bench and the last step reaches build. At the root cdUp() fails, which ends the
    // loop.
    while (dir.dirName() != QLatin1String("bench") && dir.cdUp()) {
    }
    dir.cdUp();
    return dir.filePath(QStringLiteral("Oratelle"));
}

// The order counts seconds back: 0 gives midnight of 1 January 2100, 1 gives 23:59:59 the day
// before, so a higher order is older.
OraScript benchLibraryScript(const QString &title, const QString &content, int order)
{
    OraScript script;
    script.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    script.title = title;
    script.content = content;
    script.wordCount = content.trimmed().size();
    // Far ahead of the demos the first start writes, so the first listed is the first given.
    script.createdAt = script.updatedAt = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).addSecs(-order);
    return script;
}

AppRun runProgram(const QString &home, const QStringList &uiScript, const QHash<QString, QString> &environment)
{
    QTemporaryDir work;
    const QString scriptPath = work.filePath(QStringLiteral("script.txt"));
    QFile scriptFile(scriptPath);
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(uiScript.join(QLatin1Char('\n')).toUtf8() + '\n');
    scriptFile.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Inherited XDG folders would take precedence over HOME and lead the program out of the given
    // home.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!uiScript.isEmpty())
        env.insert(QStringLiteral("ORATELLE_UI_SCRIPT"), scriptPath);
    // Applied last, so a caller's value replaces one set above.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    process.start(oratelleProgram(), {});
    AppRun run;
    QByteArray buffer;
    // A chunk may end inside a line; the tail stays in the buffer until its newline arrives. The
    // line "ui-mark opened 1500" gives the mark "opened" with appMicros 1500, and a repeated name
    // replaces the earlier mark.
    const auto readLines = [&] {
        buffer += process.readAllStandardOutput();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = buffer.left(end).split(' ');
            buffer.remove(0, end + 1);
            if (words.size() == 3 && (words[0] == "ui-mark" || words[0] == "startup-mark")) {
                AppMark mark;
                mark.sinceStartMs = started.nsecsElapsed() / 1e6;
                mark.appMicros = words[2].toLongLong();
                readMemory(process.processId(), mark);
                run.marks.insert(words[1], mark);
            }
        }
    };
    while (process.state() != QProcess::NotRunning && process.waitForReadyRead(120000))
        readLines();
    // Output can still be waiting when the loop ends, so it is read once more after this wait.
    process.waitForFinished(30000);
    readLines();
    run.finished = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

AppHome::AppHome(const QList<OraScript> &scripts)
{
    // The database waits for its work with event loops.
    benchApplication();
    QTemporaryDir dir;
    // The folder must outlive this constructor; the destructor removes it.
    dir.setAutoRemove(false);
    m_path = dir.path();
    const QString documents = m_path + QStringLiteral("/Documents");
    QDir().mkpath(documents);
    {
        // The inner block releases the database before the program starts on the same folder.
        const std::unique_ptr<AppDatabase> database = AppDatabase::open(documents, AppDatabase::Options{});
        // Each batch is one transaction: 450 scripts are written as 200, 200 and 50.
        for (qsizetype from = 0; from < scripts.size(); from += 200) {
            const QList<OraScript> batch = scripts.mid(from, 200);
            database->writeTxn([&] { scriptsCollection(*database).putAll(batch); });
        }
        // As after an earlier start: the search index built.
        ScriptSearchIndex::catchUp(database->connection());
    }
    // The first start's own work (default settings, the demos) is done once, here, so each run
    // is a later start, as a user with this library meets it.
    runProgram(m_path, {QStringLiteral("wait 2000")}, {});
}

AppHome::~AppHome()
{
    QDir(m_path).removeRecursively();
}

// The copy keeps what one run changes away from the next. It is deleted on return, after
// runProgram() has finished with it.
AppRun AppHome::run(const QStringList &uiScript, const QHash<QString, QString> &environment) const
{
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    copyFolder(m_path, home);
    return runProgram(home, uiScript, environment);
}
