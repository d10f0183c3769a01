#pragma once
// A prompter view's scroll world for tests: a fake clock, frames pumped by hand in 16 ms steps,
// a plain scroll position on a controller, the engine-wide diagnostics and the log lines.
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/Log.h"
#include "support/FakeClock.h"
#include "teleprompter/scroll/ScrollController.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class ScrollFollowTest : public ::testing::Test
{
protected:
    ScrollFollowTest()
    {
        position.setExtent(100'000, 800);
        controller.attach(&position);
        // The follow's debug lines are recorded in every build.
        recordedBefore = setDebugLinesRecorded(true);
        listenerId = appLogger().addListener([this](const LogEvent &event) { logLines << event.message; });
    }
    ~ScrollFollowTest() override
    {
        appLogger().removeListener(listenerId);
        setDebugLinesRecorded(recordedBefore);
    }

    // Runs one 16 ms frame, moving the clock along; false when no frame was wanted.
    bool frame(qint64 micros = 16'000)
    {
        clock->advanceMicros(micros);
        return driver.pump(micros);
    }
    bool logged(const QString &part) const
    {
        for (const QString &line : logLines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FrameScheduler> frames = std::make_shared<FrameScheduler>();
    ManualFrameDriver driver{*frames};
    ScrollFollowEnvironment environment = standaloneScrollFollowEnvironment(frames, clock);
    PlainScrollPosition position{*frames};
    ScrollController controller;
    QStringList logLines;
    int listenerId = 0;
    bool recordedBefore = false;
};
