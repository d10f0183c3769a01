// Small pieces of the prompting session: the session key of a script, the chrome controller,
// the mirror-mode labels.
#include "core/Providers.h"
#include "teleprompter/chrome/MirrorModeLabel.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/session/SessionScriptKey.h"

#include <gtest/gtest.h>

namespace {

// The uuid is trimmed before it is judged, so one made of blanks counts as missing. " 5f1c-aa "
// gives "5f1c-aa" and ignores id 7, while "   " with id 12 falls back to "isar:12", just as an
// absent uuid does.
TEST(PromptingSessionPieces, SessionScriptKeyPrefersTheTrimmedUuid)
{
    struct Case {
        std::optional<QString> uuid;
        qint64 id;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(" 5f1c-aa "), 7, QStringLiteral("5f1c-aa")},
        {QStringLiteral("   "), 12, QStringLiteral("isar:12")},
        {std::nullopt, 3, QStringLiteral("isar:3")},
    };
    for (const Case &c : cases) {
        OraScript script;
        script.uuid = c.uuid;
        script.id = c.id;
        EXPECT_EQ(sessionScriptKey(script), c.expected);
    }
}

// The two flags are separate. Revealing the controls leaves the hidden-for-listening flag set, so
// the chrome is still known to be hidden for listening; showing the chrome resets both.
TEST(PromptingSessionPieces, ChromeControllerDrivesBothFlags)
{
    ProviderContainer container;
    auto chrome = container.read(prompterChromeControllerProvider);
    EXPECT_TRUE(container.read(prompterControlsVisibleProvider));
    EXPECT_FALSE(container.read(prompterChromeHiddenForListeningProvider));
    chrome->hideChromeForListening();
    EXPECT_FALSE(container.read(prompterControlsVisibleProvider));
    EXPECT_TRUE(container.read(prompterChromeHiddenForListeningProvider));
    chrome->revealPrompterControls();
    EXPECT_TRUE(container.read(prompterControlsVisibleProvider));
    EXPECT_TRUE(container.read(prompterChromeHiddenForListeningProvider));
    // Hides again first, so that showing the chrome has both flags to change; after the reveal the
    // controls were already visible.
    chrome->hideChromeForListening();
    chrome->showPrompterChrome();
    EXPECT_TRUE(container.read(prompterControlsVisibleProvider));
    EXPECT_FALSE(container.read(prompterChromeHiddenForListeningProvider));
}

// Compares the full texts, so a changed wording and a swapped mode both fail here.
TEST(PromptingSessionPieces, MirrorModeLabelsInEnglish)
{
    EXPECT_EQ(mirrorModeLabel(TextMirrorMode::off), QStringLiteral("Script: normal"));
    EXPECT_EQ(mirrorModeLabel(TextMirrorMode::horizontal), QStringLiteral("Script: horizontal mirror"));
    EXPECT_EQ(mirrorModeLabel(TextMirrorMode::vertical), QStringLiteral("Script: vertical mirror"));
}

} // namespace
