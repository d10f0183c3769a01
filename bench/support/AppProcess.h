#pragma once
// The real Oratelle program, run by a benchmark as a user meets it: a home folder of its own
// (with a library written beforehand), offscreen, driven by a UI script. It reports the lines
// "ui-mark NAME <µs>" and "startup-mark NAME <µs>" it printed, each with the program's memory
// (resident and peak, from /proc) when the line arrived.
#include "library/OraScript.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct AppMark {
    double sinceStartMs = 0;   // from starting the process, on this side's clock
    qint64 appMicros = 0;      // the program's monotonic clock
    double residentMB = 0;     // VmRSS
    double peakResidentMB = 0; // VmHWM
};

struct AppRun {
    bool finished = false; // the program ended by itself, with exit code 0
    QHash<QByteArray, AppMark> marks;
    double millisBetween(const QByteArray &from, const QByteArray &to) const
    {
        return (marks.value(to).appMicros - marks.value(from).appMicros) / 1000.0;
    }
    bool has(const QByteArray &mark) const { return marks.contains(mark); }
};

// build/Oratelle beside build/bench/<folder>/, or ORATELLE_PROGRAM.
QString oratelleProgram();

// Runs the program with HOME at the given folder, offscreen; extra environment on top. Without
// script lines the program runs without a UI script.
AppRun runProgram(const QString &home, const QStringList &uiScript, const QHash<QString, QString> &environment);

// A home folder as the app's first start leaves it, holding the scripts in its library (and
// their search index), to be copied for each run.
class AppHome
{
public:
    explicit AppHome(const QList<OraScript> &scripts);
    ~AppHome();
    AppHome(const AppHome &) = delete;
    AppHome &operator=(const AppHome &) = delete;
    QString path() const { return m_path; }

    // Runs the program on a fresh copy of the home; extra environment on top. Without script lines
    // the program runs without a UI script.
    AppRun run(const QStringList &uiScript, const QHash<QString, QString> &environment = {}) const;

private:
    QString m_path;
};

// A script as the library stores it, newer than anything the app creates itself.
OraScript benchLibraryScript(const QString &title, const QString &content, int order = 0);
