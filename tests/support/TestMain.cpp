// Every test program runs with a QApplication so that widgets, timers and
// event loops behave as in the app. Offscreen unless the caller chose otherwise.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ORATELLE_SOURCE_DIR"))
        qputenv("ORATELLE_SOURCE_DIR", ORATELLE_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("ORATELLE_BINARY_DIR"))
        qputenv("ORATELLE_BINARY_DIR", ORATELLE_TEST_BINARY_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
