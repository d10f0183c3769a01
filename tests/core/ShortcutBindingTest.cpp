/*
 * Checks how shortcuts move between stored text, a parsed binding and the label shown to the user,
 * and how a set of such texts becomes the table of desktop shortcuts. In the stored text "meta"
 * stands for the Ctrl key and "ctrl" for the Super key, so text and label seem to disagree on
 * purpose. Parsing gives nothing for unusable text, and the table then falls back to a default
 * binding. Later tests build their bindings with the parser that the first test covers.
 */
#include "core/ShortcutBinding.h"
#include "core/MenuShortcuts.h"
#include "core/ui/DesktopShortcutScope.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: the stored text, and what formatting, labelling and the reserved check
// should make of it.
struct TextCase {
    const char *text;
    const char *form;  // formatShortcut, "" when it does not parse
    const char *label; // shortcutDisplayLabel, "Not set" when it does not parse
    bool reserved;
};
} // namespace

TEST(ShortcutTextForm, ParsesFormatsAndLabelsAsStored)
{
    // The last part names the key and the parts before it are modifiers. An unknown modifier is
    // skipped, so "x+k" is plain K, but an unknown or empty key makes the whole text fail.
    // Formatting puts modifiers in a fixed order and shortens key names: "ctrl+meta+k" becomes
    // "meta+ctrl+k" and "meta+keya" becomes "meta+a". Reserved means the exact combination, so
    // adding Shift to "meta+q" lifts it.
    const TextCase cases[] = {
        {"ctrl+meta+k", "meta+ctrl+k", "Ctrl + Super + K", false},
        {"meta+Equal", "", "Not set", false}, // key names are not case-folded
        {"Meta+equal", "equal", "=", false},  // nor are modifier words: Meta is ignored
        {"x+k", "k", "K", false},
        {"", "", "Not set", false},
        // Bare keys, as presentation clickers send them.
        {"k", "k", "K", false},
        {"pagedown", "pagedown", "Page Down", false},
        {"pageup", "pageup", "Page Up", false},
        {"f5", "f5", "F5", false},
        {"b", "b", "B", false},
        {"shift", "", "Not set", false}, // a modifier alone is no shortcut
        {"nosuchkey", "", "Not set", false},
        {"meta+q", "meta+q", "Ctrl + Q", true},
        {"meta+shift+q", "meta+shift+q", "Ctrl + Shift + Q", false},
        {"ctrl+q", "ctrl+q", "Super + Q", false},
        {"meta+w", "meta+w", "Ctrl + W", true},
        {"alt+shift+f1", "alt+shift+f1", "Alt + Shift + F1", false},
        {"meta+arrowright", "meta+arrowright", "Ctrl + Arrow Right", false},
        {"shift+pagedown", "shift+pagedown", "Shift + Page Down", false},
        {"meta+keya", "meta+a", "Ctrl + A", false},
        {"meta+", "", "Not set", false},
        {"space", "space", "Space", false},
        {"arrowLeft", "arrowLeft", "Left Arrow", false},
        {"escape", "escape", "Esc", false},
        {"meta+equal", "meta+equal", "Ctrl + =", false},
        {"meta+minus", "meta+minus", "Ctrl + -", false},
    };
    for (const TextCase &c : cases) {
        // Names the text in failure messages, since all rows share the same checks.
        SCOPED_TRACE(c.text);
        const auto binding = parseShortcut(QString::fromUtf8(c.text));
        // Text that does not parse gives a null QString, which compares equal to the empty form in
        // the table.
        EXPECT_EQ(binding ? formatShortcut(*binding) : QString(), QString::fromUtf8(c.form));
        EXPECT_EQ(binding ? shortcutDisplayLabel(*binding) : QStringLiteral("Not set"), QString::fromUtf8(c.label));
        EXPECT_EQ(binding && isReservedSystemShortcut(*binding), c.reserved);
        // Every form that parses reads back to the same binding.
        if (binding) {
            EXPECT_EQ(parseShortcut(formatShortcut(*binding)), binding);
        }
    }
}

TEST(ShortcutTextForm, KeyNamesFollowTheLabelsAndTheSpecialNames)
{
    EXPECT_EQ(shortcutKeyName(Qt::Key_PageDown), QStringLiteral("pagedown"));
    EXPECT_EQ(shortcutKeyName(Qt::Key_Right), QStringLiteral("arrowright"));
    // Left keeps a capital letter inside its name while Right does not. Names are matched by case,
    // so stored texts depend on this exact spelling.
    EXPECT_EQ(shortcutKeyName(Qt::Key_Left), QStringLiteral("arrowLeft"));
    EXPECT_EQ(shortcutKeyName(Qt::Key_Equal), QStringLiteral("equal"));
    EXPECT_EQ(shortcutKeyName(Qt::Key_F12), QStringLiteral("f12"));
    // The prefix "key" is accepted only in lower case: "keyF1" finds F1, while "Keya" finds
    // nothing.
    EXPECT_EQ(shortcutKeyFromName(QStringLiteral("keyF1")), std::optional<int>(Qt::Key_F1));
    EXPECT_EQ(shortcutKeyFromName(QStringLiteral("Keya")), std::nullopt);
    EXPECT_EQ(shortcutKeyFromName(QStringLiteral("nosuchkey")), std::nullopt);
    // The plus key has no text form that reads back.
    EXPECT_EQ(parseShortcut(formatShortcut(ShortcutBinding{Qt::Key_Plus, true})), std::nullopt);
}

TEST(ShortcutBindingMatch, ExactModifiersWithKeypadIgnored)
{
    // "meta" in the text means Qt's ControlModifier, so the Super key, which Qt calls
    // MetaModifier, must not match.
    const ShortcutBinding ctrlEqual = *parseShortcut(QStringLiteral("meta+equal"));
    EXPECT_TRUE(ctrlEqual.matches(Qt::Key_Equal, Qt::ControlModifier));
    // Qt adds KeypadModifier for keys on the number pad. It is left out of the comparison, while
    // an extra Shift makes the match fail.
    EXPECT_TRUE(ctrlEqual.matches(Qt::Key_Equal, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_FALSE(ctrlEqual.matches(Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(ctrlEqual.matches(Qt::Key_Equal, Qt::MetaModifier));
    const ShortcutBinding superAltT = *parseShortcut(QStringLiteral("ctrl+alt+t"));
    EXPECT_TRUE(superAltT.matches(Qt::Key_T, Qt::MetaModifier | Qt::AltModifier));
}

TEST(DesktopShortcutMapTest, UnparsableRowsTakeTheirDefaultWithoutGuard)
{
    PrompterShortcutTexts texts;
    // Three ways to depart from the defaults: an empty text, an unknown key and a usable custom
    // text. The other texts keep their initial values.
    texts.togglePrompter = QString();                      // cleared
    texts.rewindPrompter = QStringLiteral("nosuchkey");    // does not parse
    texts.increasePrompterFont = QStringLiteral("meta+k"); // custom
    const std::vector<DesktopShortcutRow> rows = desktopShortcutMap(texts);
    // Stops the test on a wrong size, because the checks below use fixed positions.
    ASSERT_EQ(rows.size(), 14u);
    // The order is part of the contract. Position 5 is togglePrompter, 7 rewindPrompter and 8
    // increaseFontSize, which are the three rows altered above.
    const QList<MenuSlot> order = {MenuSlot::newScript,
                                   MenuSlot::open,
                                   MenuSlot::search,
                                   MenuSlot::settings,
                                   MenuSlot::save,
                                   MenuSlot::togglePrompter,
                                   MenuSlot::exitPrompter,
                                   MenuSlot::rewindPrompter,
                                   MenuSlot::increaseFontSize,
                                   MenuSlot::decreaseFontSize,
                                   MenuSlot::quickEdit,
                                   MenuSlot::toggleAlwaysOnTop,
                                   MenuSlot::toggleTopStrip,
                                   MenuSlot::toggleOutputClickThrough};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].slot, order[int(i)]) << i;
    EXPECT_EQ(rows[5].binding, ShortcutBinding{Qt::Key_Space});
    // A guard key comes from a configurable text that parsed. This row fell back to Space, so it
    // has a binding but no guard.
    EXPECT_FALSE(rows[5].guardKey.has_value());
    EXPECT_EQ(rows[7].binding, ShortcutBinding{Qt::Key_Left});
    EXPECT_FALSE(rows[7].guardKey.has_value());
    EXPECT_EQ(rows[8].binding, (ShortcutBinding{Qt::Key_K, true}));
    // The custom text parsed, so its own key K becomes the guard.
    EXPECT_EQ(rows[8].guardKey, std::optional<int>(Qt::Key_K));
    // This text was not changed and parses, so it has a guard as well, unlike the rows that fell
    // back.
    EXPECT_EQ(rows[9].guardKey, std::optional<int>(Qt::Key_Minus));
    // The exit row is marked as the escape row and carries no guard key.
    EXPECT_TRUE(rows[6].escape);
    EXPECT_FALSE(rows[6].guardKey.has_value());
    EXPECT_EQ(rows[10].guardKey, std::optional<int>(Qt::Key_E));
    EXPECT_FALSE(rows[0].guardKey.has_value());
    // The fixed rows are the menus' keys: the window rows answer Super+Alt and read so.
    for (const size_t i : {0u, 4u, 11u, 12u, 13u})
        EXPECT_EQ(std::optional<ShortcutBinding>(rows[i].binding), menuShortcut(rows[i].slot)) << i;
    EXPECT_TRUE(rows[13].binding.matches(Qt::Key_P, Qt::MetaModifier | Qt::AltModifier));
    // Ctrl+Alt+P must not trigger the row, so that the keys it answers agree with the Super+Alt+P
    // its label promises.
    EXPECT_FALSE(rows[13].binding.matches(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(shortcutMenuLabel(rows[13].binding), QStringLiteral("Super+Alt+P"));
    EXPECT_EQ(shortcutMenuLabel(rows[3].binding), QStringLiteral("Ctrl+,"));
}
