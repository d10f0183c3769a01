// The output picker and notices: displays offered, the external row's states, actions that close
// the dialog or keep it open on failure, switches that go back when saving fails, one picker per
// screen, one notice per event; screenshots in three languages.
#include "OutputTestHost.h"
#include "core/AppLocalizations.h"
#include "core/ui/MessageArea.h"
#include "output/ui/OutputNoticeDisplay.h"
#include "output/ui/OutputPickerLauncher.h"
#include "support/FutureWaiting.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Clicks through the output picker built from a set of callbacks, checks the notice rules on a
// plain state object, and finally opens the picker by a command sent from the fake host. The
// fixture's callbacks record the action and return whichever future the test has put in
// actionResult or settingResult, read at the moment of the call, so a test must set those before
// it taps. Widgets are found by object name, and outcomes are read from both the picker's state
// and its widgets. The list here has one built-in display and two external ones.
const QList<PrompterOutputDisplay> threeDisplays{
    {1, "Built-in Retina Display", true}, {2, "Studio Display", false}, {3, "Teleprompter Monitor", false}};

class OutputPickerTest : public ::testing::Test
{
protected:
    // The installed translator outlasts a single test. The screenshot test leaves another language
    // in place, while other tests compare English texts, so English is put back here.
    ~OutputPickerTest() override { installAppTranslator(EnglishLocalizations::instance()); }

    PrompterOutputPickerConfig config(QFuture<QList<PrompterOutputDisplay>> displays)
    {
        PrompterOutputPickerConfig c;
        // The future is captured by value, so every load from this config sees the same result.
        // Passing a pending one keeps the picker loading until the test completes it.
        c.listDisplays = [displays] { return displays; };
        c.showFloating = [this] {
            actions << "floating";
            return actionResult;
        };
        c.showExternal = [this](qint64 id) {
            actions << "external " + QString::number(id);
            return actionResult;
        };
        c.closeOutput = [this] {
            actions << "close";
            return actionResult;
        };
        // The settings callbacks ignore the new value and record nothing, since tests read the
        // chosen value from the picker's state; just the outcome of saving is controlled.
        c.onDesktopsBehaviorChanged = [this](PrompterDesktopsBehavior) { return settingResult; };
        c.onClickThroughChanged = [this](bool) { return settingResult; };
        return c;
    }
    static QWidget *row(QWidget *picker, const QString &key) { return picker->findChild<QWidget *>(key); }
    // A missing label gives an empty string, so the comparison in the test fails with a readable
    // difference instead of dereferencing null.
    static QString subtitle(QWidget *picker, const QString &key)
    {
        auto *label = picker->findChild<QLabel *>(key + "-subtitle");
        return label ? label->text() : QString();
    }
    static void tap(QWidget *picker, const QString &key)
    {
        QWidget *target = row(picker, key);
        ASSERT_NE(target, nullptr) << key.toStdString();
        // The point is in the target's own coordinates; without one, QTest would click the centre.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 10));
    }

    QStringList actions;
    QFuture<void> actionResult = readyFuture();
    QFuture<void> settingResult = readyFuture();
};
} // namespace

TEST_F(OutputPickerTest, offeredDisplaysSkipBuiltInAndPutTheLastUsedFirst)
{
    // The last used display is matched by name, not by id. Displays 2 and 3 are offered, and the
    // match on display 3 moves it to the front; a name that matches nothing leaves them in their
    // listed order.
    EXPECT_EQ(offeredOutputDisplays(threeDisplays, QStringLiteral("Teleprompter Monitor")),
              (QList<PrompterOutputDisplay>{threeDisplays[2], threeDisplays[1]}));
    EXPECT_EQ(offeredOutputDisplays(threeDisplays, QStringLiteral("Gone")),
              (QList<PrompterOutputDisplay>{threeDisplays[1], threeDisplays[2]}));
}

TEST_F(OutputPickerTest, externalRowFollowsTheDisplayList)
{
    Completer<QList<PrompterOutputDisplay>> loading;
    PrompterOutputPicker picker(config(loading.future()));
    picker.show();
    EXPECT_NE(picker.findChild<QWidget *>("prompter-output-external-progress"), nullptr);
    EXPECT_FALSE(row(&picker, "prompter-output-external")->isEnabled());
    // The built-in display alone leaves nothing to offer, so loading ends with the row still
    // disabled and a text that says why.
    loading.complete(QList<PrompterOutputDisplay>{threeDisplays[0]});
    ASSERT_TRUE(waitUntil([&] { return !picker.state().loading(); }));
    EXPECT_EQ(subtitle(&picker, "prompter-output-external"), "No external display detected");
    EXPECT_FALSE(row(&picker, "prompter-output-external")->isEnabled());

    // One display: no chevron, a tap goes straight to it and closes the dialog.
    PrompterOutputPicker single(config(readyFuture(QList<PrompterOutputDisplay>{threeDisplays[1]})));
    single.show();
    ASSERT_TRUE(waitUntil([&] { return !single.state().loading(); }));
    EXPECT_EQ(single.findChild<QWidget *>("prompter-output-external-chevron"), nullptr);
    tap(&single, "prompter-output-external");
    ASSERT_TRUE(waitUntil([&] { return !single.isVisible(); }));
    EXPECT_EQ(actions, QStringList{"external 2"});
}

TEST_F(OutputPickerTest, failedActionKeepsTheDialogOpenAndBusyBlocksDismissal)
{
    Completer<void> running;
    // Must be set before the tap, because the callback returns whatever this field holds when it
    // is called.
    actionResult = running.future();
    PrompterOutputPicker picker(config(readyFuture(threeDisplays)));
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return !picker.state().loading(); }));
    tap(&picker, "prompter-output-floating");
    // Checked without a wait: the picker turns busy within the click itself, which is what keeps a
    // quick second tap out.
    EXPECT_TRUE(picker.state().busy());
    EXPECT_NE(picker.findChild<QProgressBar *>("prompter-output-action-progress"), nullptr);
    // reject() is also what a QDialog does on Escape. While an action runs, neither it nor a tap
    // on another row may have an effect; the action list at the end holds "floating" and no
    // "close".
    picker.reject();
    tap(&picker, "prompter-output-close");
    EXPECT_TRUE(picker.isVisible());
    // Failure ends the busy state and shows a message, but the dialog stays so that the user can
    // choose again.
    running.completeError(std::make_exception_ptr(SpeechError("not attached")));
    ASSERT_TRUE(waitUntil([&] { return !picker.state().busy(); }));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(picker.state().changeFailed());
    EXPECT_NE(picker.findChild<QLabel *>("prompter-output-change-failed"), nullptr);
    EXPECT_EQ(actions, QStringList{"floating"});
}

TEST_F(OutputPickerTest, switchesShowAtOnceAndGoBackWhenSavingFails)
{
    Completer<void> saving;
    settingResult = saving.future();
    PrompterOutputPicker picker(config(readyFuture(QList<PrompterOutputDisplay>{})));
    picker.show();
    tap(&picker, "prompter-output-body-passthrough");
    // The switch shows its new value while saving is still pending, and the hint appears with it.
    // Both are taken back once the save fails.
    EXPECT_TRUE(picker.state().clickThrough());
    // The hint names the key the Window menu shows and the key router answers.
    const auto *hint = picker.findChild<QLabel *>("prompter-output-passthrough-hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("press Super+Alt+P to turn off"))) << hint->text().toStdString();
    saving.completeError(std::make_exception_ptr(SpeechError("disk full")));
    ASSERT_TRUE(waitUntil([&] { return !picker.state().clickThrough(); }));
    EXPECT_EQ(picker.findChild<QWidget *>("prompter-output-passthrough-hint"), nullptr);

    // This future has failed before the tap, so the new choice may be undone without a visible
    // pending phase; the test waits for the value it returns to.
    settingResult = failedFuture(std::make_exception_ptr(SpeechError("refused")));
    tap(&picker, "prompter-output-desktops-fullscreen");
    ASSERT_TRUE(
        waitUntil([&] { return picker.state().desktopsBehavior() == PrompterDesktopsBehavior::currentDesktop; }));
    settingResult = readyFuture();
    tap(&picker, "prompter-output-desktops-all");
    // Lets a possible rollback happen before the check, so that the value seen is the one that
    // lasts.
    drainEvents();
    EXPECT_EQ(picker.state().desktopsBehavior(), PrompterDesktopsBehavior::allDesktops);
    EXPECT_EQ(row(&picker, "prompter-output-desktops-all-icon")->accessibleName(), "Selected");
}

TEST_F(OutputPickerTest, oneNoticePerEvent)
{
    OutputNoticeState state;
    const auto status = [](PrompterOutputMode mode, std::optional<QString> reason, std::optional<qint64> screen) {
        PrompterOutputStatus s;
        s.mode = mode;
        s.reason = reason;
        s.screenId = screen;
        return s;
    };
    const auto floating = PrompterOutputMode::floating;
    const auto external = PrompterOutputMode::externalDisplay;
    EXPECT_TRUE(state.onStatus(status(floating, "externalDisplayDisconnected", {})).notice);
    EXPECT_FALSE(state.onStatus(status(floating, "externalDisplayDisconnected", {})).notice);
    // A status without a reason gives no notice but ends the earlier event. That is why the same
    // disconnect reason, silent when repeated directly, is announced again on the next line.
    const auto plain = state.onStatus(status(external, {}, 2));
    EXPECT_FALSE(plain.notice);
    EXPECT_TRUE(plain.rebuild);
    EXPECT_TRUE(state.onStatus(status(floating, "externalDisplayDisconnected", {})).notice);
    EXPECT_EQ(state.onStatus(status(external, "outputUnresponsive", 3)).notice,
              QStringLiteral("Prompter output is temporarily unresponsive."));
    EXPECT_TRUE(state.unresponsive());
    // The reason is the same as before, but the screen went from 3 to 4, and that counts as a new
    // event.
    EXPECT_TRUE(state.onStatus(status(external, "outputUnresponsive", 4)).notice);

    QWidget *screen = new QWidget;
    MessageArea area(screen);
    OutputNoticeState shown;
    int rebuilds = 0;
    // The function is given the screen, not the message area; the text appears in the area built
    // on that screen, and the rebuild callback runs once.
    showOutputNotice(shown, status(floating, "outputClosedUnexpectedly", {}), screen, [&] { ++rebuilds; });
    EXPECT_EQ(area.currentText(), "Prompter output closed unexpectedly.");
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(OutputPickerTest, oneDialogPerScreenAndTheOutputCommandOpensIt)
{
    BinaryMessenger mainEngine(QStringLiteral("output-picker-main"));
    OutputTestHost host(mainEngine.name());
    host.answers["getOutputStatus"] = MethodResult::success(QVariantMap{{"preferredMode", "externalDisplay"},
                                                                        {"preferredDisplayName", "Studio Display"},
                                                                        {"spacesBehavior", "allSpaces"}});
    host.answers["listDisplays"] = MethodResult::success(
        QVariantList{QVariantMap{{"id", 2}, {"name", "Studio Display"}, {"isBuiltIn", false}},
                     QVariantMap{{"id", 3}, {"name", "Teleprompter Monitor"}, {"isBuiltIn", false}}});
    QWidget window;
    window.show();
    // The action needs the launcher and the launcher needs the coordinator, which is itself
    // created with the action. Both pointers are therefore declared empty, and the lambdas capture
    // them by reference and read them when called. They must be filled before a command is sent.
    std::shared_ptr<PrompterOutputMainCoordinator> coordinator;
    std::unique_ptr<OutputPickerLauncher> launcher;
    PrompterOutputActions outputActions;
    outputActions.showOutputPicker = [&] { return launcher->openOutputPicker(); };
    coordinator = PrompterOutputMainCoordinator::create(&mainEngine, outputActions, [](std::function<void()>) {});
    launcher = std::make_unique<OutputPickerLauncher>(
        OutputPickerLauncher::Screen{&window, [&] { return coordinator; }, [] { return true; }, [] { return true; },
                                     [](bool) { return readyFuture(); }});

    const auto command = host.callMain("command", QVariantMap{{"id", "pick-1"}, {"name", "showOutputPicker"}});
    ASSERT_TRUE(waitUntil([&] { return launcher->picker() && !launcher->picker()->state().loading(); }));
    EXPECT_TRUE(launcher->isOpen());
    // Opening again while the dialog is up returns a finished future and adds no second dialog, so
    // a repeated command would not wait for the user.
    EXPECT_TRUE(launcher->openOutputPicker().isFinished());
    EXPECT_EQ(window.findChildren<PrompterOutputPicker *>().size(), 1);
    PrompterOutputPicker *picker = launcher->picker();
    // The host's "allSpaces" answer arrives here as allDesktops, so the status was fetched and
    // decoded before the picker's values were set.
    EXPECT_EQ(picker->state().desktopsBehavior(), PrompterDesktopsBehavior::allDesktops);
    EXPECT_EQ(subtitle(picker, "prompter-output-external"), "Last used");
    EXPECT_NE(picker->findChild<QWidget *>("prompter-output-passthrough-hint"), nullptr);
    saveScreenshot(picker, "output-picker-en.png");

    // With two displays on offer, this tap leads to the list of displays instead of acting at
    // once, as it does when there is just one.
    tap(picker, "prompter-output-external");
    EXPECT_EQ(subtitle(picker, "prompter-output-display-2"), "Last used");
    tap(picker, "prompter-output-display-3");
    // The command's reply is awaited after the choice, since the action's future covers the
    // picker's whole run and not just its opening.
    ASSERT_TRUE(waitUntil([&] { return command->has_value(); }));
    EXPECT_TRUE((*command)->isSuccess());
    EXPECT_FALSE(launcher->isOpen());
    EXPECT_EQ(host.callsOf("showExternal").size(), 1);
    // Done while the messenger and the host, both locals of this test, still exist.
    coordinator->dispose();
}

TEST_F(OutputPickerTest, screenshotsInJapaneseAndTraditionalChinese)
{
    // Installed before the picker is built, so that its texts are looked up in this language.
    ASSERT_TRUE(installAppTranslator(JapaneseLocalizations::instance()));
    PrompterOutputPickerConfig ja = config(readyFuture(threeDisplays));
    ja.preferredMode = QStringLiteral("externalDisplay");
    ja.preferredDisplayName = QStringLiteral("Studio Display");
    PrompterOutputPicker choosing(ja);
    choosing.show();
    ASSERT_TRUE(waitUntil([&] { return !choosing.state().loading(); }));
    tap(&choosing, "prompter-output-external");
    EXPECT_TRUE(choosing.state().choosingDisplay());
    EXPECT_EQ(choosing.windowTitle(), QStringLiteral("ディスプレイを選択"));
    saveScreenshot(&choosing, "output-picker-choose-display-ja.png");

    ASSERT_TRUE(installAppTranslator(TraditionalChineseLocalizations::instance()));
    // A failed list future is enough to reach the load error state: the retry button appears and
    // the external row stays disabled.
    PrompterOutputPicker failed(config(failedFuture<QList<PrompterOutputDisplay>>(
        std::make_exception_ptr(SpeechError("Expected displays result to be a list")))));
    failed.show();
    ASSERT_TRUE(waitUntil([&] { return failed.state().loadFailed(); }));
    auto *retry = failed.findChild<QPushButton *>("prompter-output-retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("重試"));
    EXPECT_FALSE(row(&failed, "prompter-output-external")->isEnabled());
    saveScreenshot(&failed, "output-picker-load-failed-zh-Hant.png");
}
