#pragma once
// What the teleprompter benchmarks share: a GUI application for fonts, quiet logs while the
// measured code writes its debug lines, and the generated script as prompter content.
#include "core/Clock.h"
#include "language/ParagraphBreaks.h"
#include "language/ScriptContent.h"
#include "support/BenchScripts.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

inline void ensureGuiApplication()
{
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_teleprompter";
        static char *argv[] = {name, nullptr};
        // Widgets need the widget application; it is a GUI application too.
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// While alive, debug lines are still built and written, but to /dev/null, and stamped by a
// pinned app clock: the system clock's local-time stamp alone costs about 3 us per line.
class QuietLogs
{
public:
    QuietLogs()
    {
        setAppClock(&m_clock);
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietLogs()
    {
        setAppClock(nullptr);
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

private:
    int m_saved = -1;
    FakeClock m_clock;
};

inline ScriptContent benchContent(int words)
{
    const QString text = englishBenchScript(words);
    return ScriptContent{text, {}, paragraphBreaksFromText(text)};
}
