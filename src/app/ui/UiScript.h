#pragma once
// An automation aid over element keys (objectNames, and elementKeyRole for rows of item
// views). The app runs a script file given in ORATELLE_UI_SCRIPT once the home has painted;
// each line runs after the events of the previous one:
//
//   click KEY          a keyed widget, row or menu action
//   type TEXT          characters to the focus widget
//   key SEQ            one key combination in Qt's portable text ("Ctrl+S"), through the normal routing
//   choose KEY TEXT    the item of a drop-down
//   resize W H         the main window
//   wait MS
//   await FILE         until another program creates FILE (at most a minute)
//   waitfor KEY [MS]   until a keyed element shows (at most MS, default 10000)
//   mark NAME          prints "ui-mark NAME <µs>" (monotonic microseconds) on standard output
//   shot FILE          PNG of the active window
//   screens FILE       PNG of every screen side by side
//   dump FILE          JSON of the window, focus, menus, keyed elements, texts and dialogs
//
// Empty lines and lines starting with # are skipped. A failing line prints
// "ui-script: line N: <reason>" and ends the run with 1; otherwise it ends with 0.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class UiScriptRunner : public QObject
{
    Q_OBJECT
public:
    using Finish = std::function<void(int exitCode)>;

    UiScriptRunner(QWidget *mainWindow, QStringList lines, Finish finish, QObject *parent = nullptr);
    void start();
    // The error of the failed line, empty while all went well.
    QString failure() const { return m_failure; }

    static QJsonObject dump(QWidget *mainWindow);
    // Reads the file; an unreadable file fails at line 0.
    static UiScriptRunner *fromFile(const QString &path, QWidget *mainWindow, Finish finish);

private:
    void runNext();
    // Empty when the line worked; -1 delay means "next turn".
    QString runLine(const QString &line, int &delayMs);
    void fail(const QString &reason);
    static bool elementShows(const QString &key);
    static bool elementEnabled(const QString &key);
    // While the condition does not hold, this line runs again after pollMs; once limitMs have
    // passed since its first run, it fails with the text.
    QString repeatUntil(bool holds, qint64 limitMs, int pollMs, const QString &failure, int &delayMs);

    static constexpr int awaitPollMs = 50;
    static constexpr qint64 awaitLimitMs = 60000;
    // Short: a waitfor line times what a person waits for.
    static constexpr int waitforPollMs = 1;

    QPointer<QWidget> m_window;
    QStringList m_lines;
    QElapsedTimer m_awaitStarted;
    Finish m_finish;
    int m_index = 0;
    QString m_failure;
    bool m_quitting = false; // the app is ending: no further line runs
};

// The widget, row owner or action with this key among the app's visible windows (dialogs first).
QObject *findKeyedElement(const QString &key);
