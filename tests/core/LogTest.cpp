#include "core/Log.h"

#include <gtest/gtest.h>

TEST(LogTest, FormatsTimeOfDay)
{
    EXPECT_EQ(formatLogTime(QTime(7, 8, 9, 5)), QStringLiteral("07:08:09.005"));
    EXPECT_EQ(formatLogTime(QTime(0, 0, 0, 0)), QStringLiteral("00:00:00.000"));
}
