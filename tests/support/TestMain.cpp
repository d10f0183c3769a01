// Every test program runs with a QApplication so that widgets, timers and
// event loops behave as in the app. Offscreen unless the caller chose otherwise.
#include "core/AppLocalizations.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The UI language is application-wide: every test starts with the English source texts.
class ResetUiLanguage : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { installAppTranslator(EnglishLocalizations::instance()); }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ORATELLE_SOURCE_DIR"))
        qputenv("ORATELLE_SOURCE_DIR", ORATELLE_TEST_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("ORATELLE_BINARY_DIR"))
        qputenv("ORATELLE_BINARY_DIR", ORATELLE_TEST_BINARY_DIR);
    // A fresh home for every test process, so no test reads or writes the user's
    // own configuration, documents or app data.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/oratelle-test-home-XXXXXX"));
    if (qEnvironmentVariableIsEmpty("ORATELLE_TEST_KEEP_HOME") && home.isValid()) {
        qputenv("HOME", home.path().toUtf8());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetUiLanguage);
    return RUN_ALL_TESTS();
}
