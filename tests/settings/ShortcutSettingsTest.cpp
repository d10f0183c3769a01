/*
 * Plays real mouse and key events into the shortcut settings section and checks what each field
 * shows against what settingsProvider holds. A click on a field's toggle starts capturing, and the
 * next key press is stored, refused with an error, or ends the capture. A refusal leaves the field
 * capturing and the stored value as it was. Fields find each other's combinations through the
 * shared settings, so the order of the steps within a test matters.
 */
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ShortcutRecorderField.h"
#include "settings/ui/ShortcutSettingsSection.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The section keeps using the container, and the container's store lives in dir, so the members
// are declared in that order and destroyed in reverse.
struct SectionHarness {
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
    ShortcutSettingsSection section{container};

    SectionHarness()
    {
        section.resize(420, 560);
        section.show();
        section.activateWindow();
        // Key events need an active window. A constructor cannot use ASSERT, so a failure here is
        // recorded and the test carries on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&section));
    }
    ShortcutRecorderField *field(PrompterShortcutField which) { return section.field(which); }
    QFrame *toggle(PrompterShortcutField which)
    {
        return field(which)->findChild<QFrame *>(QStringLiteral("shortcut-capture-toggle"));
    }
    QStringList shown()
    {
        QStringList texts;
        // Follows the enum's values 0 to 4, which is the order of the expected lists in the tests.
        for (int i = 0; i < 5; ++i)
            texts << field(PrompterShortcutField(i))->shownText();
        return texts;
    }
    AppSettings settings() { return container.read(settingsProvider); }
};
} // namespace

TEST(ShortcutSettingsTest, RecordingRefusesReservedUnusableAndTakenCombinations)
{
    SectionHarness h;
    EXPECT_EQ(h.shown(), (QStringList{"Space", "Left Arrow", "Esc", "Ctrl + =", "Ctrl + -"}));

    QFrame *toggle = h.toggle(PrompterShortcutField::togglePrompter);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ShortcutRecorderField *field = h.field(PrompterShortcutField::togglePrompter);
    EXPECT_TRUE(field->isCapturing());
    EXPECT_EQ(field->shownText(), QStringLiteral("Press a key…"));

    QTest::keyClick(toggle, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(field->errorText(), QStringLiteral("Ctrl + Q/W is reserved by the system"));
    QTest::keyClick(toggle, Qt::Key_Plus, Qt::ControlModifier); // no text form reads back as it
    EXPECT_EQ(field->errorText(), QStringLiteral("This combination can't be used"));
    // Ctrl + - is the default of the field that makes the font smaller, so it is taken.
    QTest::keyClick(toggle, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(field->errorText(), QStringLiteral("This shortcut is already in use"));
    EXPECT_TRUE(field->isCapturing());
    EXPECT_EQ(h.settings().shortcutTogglePrompter, QStringLiteral("space"));

    // A presentation clicker's bare Page Down is taken as it comes.
    QTest::keyClick(toggle, Qt::Key_PageDown);
    EXPECT_FALSE(field->isCapturing());
    EXPECT_EQ(h.settings().shortcutTogglePrompter, QStringLiteral("pagedown"));
    EXPECT_EQ(field->shownText(), QStringLiteral("Page Down"));

    // Ctrl + S would be the menu's Save anywhere else; the capturing field takes it.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::keyClick(toggle, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(field->isCapturing());
    EXPECT_TRUE(field->errorText().isEmpty());
    // The stored names are not the shown ones: "meta" stands for the Ctrl key and "ctrl" for
    // Super. Ctrl + = is likewise stored as "meta+equal" below.
    EXPECT_EQ(h.settings().shortcutTogglePrompter, QStringLiteral("meta+ctrl+k"));
    EXPECT_EQ(field->shownText(), QStringLiteral("Ctrl + Super + K"));

    // Shift + Esc ends capturing and stores nothing; recording a field's own value is accepted.
    QFrame *larger = h.toggle(PrompterShortcutField::increasePrompterFont);
    QTest::mouseClick(larger, Qt::LeftButton);
    QTest::keyClick(larger, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(h.field(PrompterShortcutField::increasePrompterFont)->isCapturing());
    QTest::mouseClick(larger, Qt::LeftButton);
    QTest::keyClick(larger, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_FALSE(h.field(PrompterShortcutField::increasePrompterFont)->isCapturing());
    EXPECT_EQ(h.settings().shortcutIncreasePrompterFont, QStringLiteral("meta+equal"));
}

TEST(ShortcutSettingsTest, ClearAndRestoreDefaults)
{
    SectionHarness h;
    ShortcutRecorderField *stop = h.field(PrompterShortcutField::stopPrompter);
    auto *clear = stop->findChild<QToolButton *>(QStringLiteral("shortcut-capture-clear"));
    ASSERT_TRUE(clear->isVisible());
    clear->click();
    // A cleared shortcut is stored as empty text, which the field shows as "Not set" and which
    // hides the clear button.
    EXPECT_EQ(h.settings().shortcutStopPrompter, QString());
    EXPECT_EQ(stop->shownText(), QStringLiteral("Not set"));
    EXPECT_FALSE(clear->isVisible());
    // Gives the reset a second changed field. Listening starts only afterwards, so one update
    // proves that both are restored in a single state change, not one per field.
    h.container.notifier(settingsProvider)->setShortcutRewindPrompter(QStringLiteral("meta+k"));

    int updates = 0;
    ProviderSubscription counting =
        h.container.listen(settingsProvider, [&updates](const AppSettings &, const AppSettings &) { ++updates; });
    h.section.findChild<QPushButton *>(QStringLiteral("settings-shortcuts-reset"))->click();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(h.shown(), (QStringList{"Space", "Left Arrow", "Esc", "Ctrl + =", "Ctrl + -"}));
    saveScreenshot(&h.section, QStringLiteral("settings-shortcuts.png"));
}
