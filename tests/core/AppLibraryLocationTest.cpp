// How the app finds the helper programs it ships with: the environment first, then beside its
// libraries (the build folder here), else the bare name for the PATH.
#include "core/AppLibraryLocation.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(AppLibraryLocation, HelperProgramComesFromTheEnvironmentThenBesideTheLibraries)
{
    const char *variable = "ORATELLE_TEST_HELPER_PROGRAM";
    // liboratelle_core.so is an executable file in the library folder, as a helper would be.
    const QString library = QStringLiteral("liboratelle_core.so");
    const QString besideLibraries = QDir(appLibraryDirectory()).filePath(library);
    ASSERT_FALSE(appLibraryDirectory().isEmpty());

    qputenv(variable, "/opt/elsewhere/helper");
    EXPECT_EQ(appHelperProgram(library, variable), QStringLiteral("/opt/elsewhere/helper"));
    qputenv(variable, "");
    EXPECT_EQ(appHelperProgram(library, variable), besideLibraries);
    qunsetenv(variable);
    EXPECT_EQ(appHelperProgram(library, variable), besideLibraries);
    EXPECT_EQ(appHelperProgram(QStringLiteral("oratelle-no-such-helper"), variable),
              QStringLiteral("oratelle-no-such-helper"));
}
