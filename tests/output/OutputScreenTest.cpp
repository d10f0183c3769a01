// The teleprompter screen with its real output: the chrome's output controls follow the host's
// status, open the picker over the screen and close the output; the output window's commands
// change what the screen shows.
#include "OutputTestHost.h"
#include "support/teleprompter/TeleprompterScreenTestSupport.h"

#include "output/ui/OutputPickerLauncher.h"
#include "output/ui/PrompterOutputScreenLink.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"
#include "teleprompter/follow/FollowProviders.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {
bool shown(QWidget *widget)
{
    return widget && widget->isVisible();
}

void click(ScreenHarness &h, const char *key)
{
    auto *target = h.find<QAbstractButton>(QString::fromLatin1(key));
    ASSERT_NE(target, nullptr) << key;
    QTest::mouseClick(target, Qt::LeftButton);
    h.settle();
}

PrompterOutputScreenLink *linkOf(ScreenHarness &h)
{
    return dynamic_cast<PrompterOutputScreenLink *>(h.screen->session().outputCoordinator().get());
}
} // namespace

TEST(OutputScreenTest, theChromesOutputControlsDriveTheOutput)
{
    ScreenHarness h(englishDemo(), {screenPrompterOutputOverride()});
    OutputTestHost host(QStringLiteral("main"), &h.session.microphone.hub);
    host.answers["listDisplays"] = MethodResult::success(
        QVariantList{QVariantMap{{"id", 1}, {"name", "Built-in Retina Display"}, {"isBuiltIn", true}},
                     QVariantMap{{"id", 2}, {"name", "Studio Display"}, {"isBuiltIn", false}}});
    h.open();
    ASSERT_NE(linkOf(h), nullptr);
    QList<QVariantMap> snapshots = host.argumentsOf("snapshot");
    ASSERT_FALSE(snapshots.isEmpty());
    EXPECT_EQ(snapshots.last()["title"], englishDemo().title);
    const std::optional<ScriptContent> prepared = h.session.container->read(preparedScriptProvider);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(snapshots.last()["text"].toString(), outputSafeText(prepared->rawText)); // its emoji as spaces

    // Closed: one "Prompter output" button, which opens the picker over the screen.
    EXPECT_TRUE(shown(h.find(QStringLiteral("desktop-prompter-output"))));
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output-close"))));
    click(h, "desktop-prompter-output");
    OutputPickerLauncher *launcher = linkOf(h)->pickerLauncher();
    ASSERT_TRUE(waitUntil([&] { return launcher->picker() && !launcher->picker()->state().loading(); }));
    PrompterOutputPicker *picker = launcher->picker();
    EXPECT_EQ(picker->parentWidget(), h.screen->window());
    QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("prompter-output-external")), Qt::LeftButton, {},
                      QPoint(20, 10));
    ASSERT_TRUE(waitUntil([&] { return !launcher->isOpen(); }));
    ASSERT_EQ(host.callsOf("showExternal").size(), 1);
    EXPECT_EQ(host.callsOf("showExternal")[0].arguments.toMap()["screenId"], QVariant(qlonglong(2)));

    // The host reports the floating output, then that it stopped answering.
    host.callMain("status", QVariantMap{{"mode", "floating"}});
    h.settle();
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output"))));
    for (const char *key :
         {"desktop-prompter-output-switch", "desktop-prompter-output-close", "desktop-prompter-secondary-actions"})
        EXPECT_TRUE(shown(h.find(QString::fromLatin1(key)))) << key;
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output-unresponsive-chip"))));
    host.callMain("status", QVariantMap{{"mode", "floating"}, {"reason", "outputUnresponsive"}});
    h.settle();
    EXPECT_TRUE(shown(h.find(QStringLiteral("desktop-prompter-output-unresponsive-chip"))));
    MessageArea *page = h.navigator.messageAreaOf(h.screen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentText(), QStringLiteral("Prompter output is temporarily unresponsive."));
    h.screenshot(QStringLiteral("teleprompter-output-floating-unresponsive.png"));

    // The output window's font button changes the prompter's size.
    const double size = h.settings().fontSize;
    host.callMain("command", QVariantMap{{"id", "f-1"}, {"name", "fontIncrease"}});
    h.settle();
    EXPECT_EQ(h.settings().fontSize, size + 2);

    // Close output asks the host to close; its status brings the single button back.
    click(h, "desktop-prompter-output-close");
    EXPECT_EQ(host.callsOf("closeOutput").size(), 1);
    host.callMain("status", QVariantMap{{"mode", "closed"}});
    h.settle();
    EXPECT_TRUE(shown(h.find(QStringLiteral("desktop-prompter-output"))));
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output-unresponsive-chip"))));
}
