#pragma once
// Key combinations of the prompter shortcuts and their stored text form ("meta+ctrl+k").
//
// The stored form names the modifiers as the settings always have: meta is the primary
// command modifier (Ctrl on this platform, Qt::ControlModifier), ctrl the secondary one
// (Super, Qt::MetaModifier), alt is Alt. Labels shown to the user name the keys pressed here:
// "Ctrl", "Super", "Alt", "Shift".
//
//   std::optional<ShortcutBinding> b = parseShortcut(u"meta+equal"_s);   // Ctrl + =
//   formatShortcut(*b) == "meta+equal";  shortcutDisplayLabel(*b) == "Ctrl + =";
//   b->matches(keyEvent->key(), keyEvent->modifiers());
#include <QString>
#include <QVector>
#include <optional>

struct ShortcutBinding {
    int key = 0; // Qt::Key
    bool meta = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const ShortcutBinding &other) const = default;

    // The key went down with exactly these modifiers (keypad and lock states ignored).
    bool matches(int key, Qt::KeyboardModifiers modifiers) const;
    bool hasModifiers() const { return meta || ctrl || alt || shift; }
    Qt::KeyboardModifiers qtModifiers() const;
    // The binding of a key pressed with these modifiers.
    static ShortcutBinding fromKey(int key, Qt::KeyboardModifiers modifiers);
};

// One known key in the ordered key table: character keys from Space upward, then named keys.
struct ShortcutKeyInfo {
    int key;
    QString label; // "A", "F1", "Arrow Right", "Page Down"
};
const QVector<ShortcutKeyInfo> &shortcutKeyTable();
// The key's label ("" when the key is not in the table).
QString shortcutKeyLabel(int key);

// The five prompter shortcuts as stored texts, in the order of the settings.
struct PrompterShortcutTexts {
    QString togglePrompter = QStringLiteral("space");
    QString rewindPrompter = QStringLiteral("arrowLeft");
    QString stopPrompter = QStringLiteral("escape");
    QString increasePrompterFont = QStringLiteral("meta+equal");
    QString decreasePrompterFont = QStringLiteral("meta+minus");
};

// The five default texts and their bindings (consulted first by parseShortcut).
std::optional<ShortcutBinding> legacyShortcutBinding(const QString &text);

std::optional<ShortcutBinding> parseShortcut(const QString &text);
std::optional<int> shortcutKeyFromName(const QString &word);
QString shortcutKeyName(int key);
QString formatShortcut(const ShortcutBinding &binding);
// "Ctrl + =", "Super + Alt + P": the settings' form.
QString shortcutDisplayLabel(const ShortcutBinding &binding);
// The same names joined as menus and hints show them: "Ctrl+=", "Super+Alt+P".
QString shortcutMenuLabel(const ShortcutBinding &binding);
// Ctrl + Q and Ctrl + W with no other modifier quit and close windows; never recordable.
bool isReservedSystemShortcut(const ShortcutBinding &binding);
