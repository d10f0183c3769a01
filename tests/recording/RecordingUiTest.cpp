#include "recording/RecordingBarScale.h"

#include <gtest/gtest.h>
#include <limits>

TEST(RecordingUiTest, BarScaleFitsTheRow)
{
    struct Row {
        const char *name;
        RecordingBarShape bar;
        double width;
        double scale;
    };
    const Row rows[] = {
        {"prompter only, fits", {false, false}, 170, 1.0},
        {"prompter only, narrow", {false, false}, 140, 0.8},
        {"recording", {true, true}, 232, 210.0 / 254.0},
        {"record button, fits", {true, false}, 222, 1.0},
        {"unbounded", {true, true}, std::numeric_limits<double>::infinity(), 1.0},
        {"not a number", {true, true}, std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(recordingBarScale(row.bar, row.width), row.scale);
    }
}
