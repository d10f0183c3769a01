/*
 * Converts key combinations between three forms: a pressed Qt key with its modifiers, the stored
 * text, and the labels shown to the user. One key table, built on first use, supplies the labels.
 * Stored names are derived from those labels, apart from five fixed names, and reading a name
 * searches the table through the same derivation. Changing a label therefore also changes which
 * stored texts are understood.
 */
#include "core/ShortcutBinding.h"

#include <QHash>
#include <QStringList>

namespace {
// Modifier bits outside this mask, such as Qt::KeypadModifier, are dropped before a press is
// compared, so 5 on the numeric keypad matches a binding for 5.
constexpr Qt::KeyboardModifiers relevantModifiers =
    Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

QVector<ShortcutKeyInfo> buildKeyTable()
{
    QVector<ShortcutKeyInfo> table;
    table.append({Qt::Key_Space, QStringLiteral(" ")});
    // Qt's key codes in this range equal the character codes, so one number serves as key and
    // label: 0x41 is Qt::Key_A and gives "A".
    for (int key = 0x21; key <= 0x7e; ++key) {
        if (key >= 'a' && key <= 'z')
            continue; // Qt names letters by their capital
        table.append({key, QString(QChar(key))});
    }
    const QList<QPair<int, const char *>> named = {
        {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Tab, "Tab"},
        {Qt::Key_Return, "Enter"},        {Qt::Key_Escape, "Escape"},
        {Qt::Key_Delete, "Delete"},       {Qt::Key_Down, "Arrow Down"},
        {Qt::Key_Left, "Arrow Left"},     {Qt::Key_Right, "Arrow Right"},
        {Qt::Key_Up, "Arrow Up"},         {Qt::Key_End, "End"},
        {Qt::Key_Home, "Home"},           {Qt::Key_PageDown, "Page Down"},
        {Qt::Key_PageUp, "Page Up"},      {Qt::Key_Insert, "Insert"},
        {Qt::Key_Enter, "Numpad Enter"},  {Qt::Key_Pause, "Pause"},
        {Qt::Key_Print, "Print Screen"},  {Qt::Key_Menu, "Context Menu"},
    };
    for (const auto &[key, label] : named)
        table.append({key, QString::fromLatin1(label)});
    // The function key codes are consecutive: n = 5 gives Qt::Key_F1 + 4, which is Qt::Key_F5,
    // labelled "F5".
    for (int n = 1; n <= 24; ++n)
        table.append({Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n)});
    return table;
}

// A key with its fixed stored name. The list is searched by name when reading and by key when
// writing, so both must stay unique in it.
struct SpecialKey {
    int key;
    const char *name;
};
// These names take precedence over the lower-cased labels.
constexpr SpecialKey specialKeys[] = {{Qt::Key_Space, "space"},
                                      {Qt::Key_Left, "arrowLeft"},
                                      {Qt::Key_Escape, "escape"},
                                      {Qt::Key_Equal, "equal"},
                                      {Qt::Key_Minus, "minus"}};
} // namespace

Qt::KeyboardModifiers ShortcutBinding::qtModifiers() const
{
    Qt::KeyboardModifiers modifiers;
    // meta pairs with Qt::ControlModifier here and in fromKey. Swapping the pair in only one of
    // them would leave a recorded binding unable to match its own key press.
    if (meta)
        modifiers |= Qt::ControlModifier;
    if (ctrl)
        modifiers |= Qt::MetaModifier;
    if (alt)
        modifiers |= Qt::AltModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

ShortcutBinding ShortcutBinding::fromKey(int key, Qt::KeyboardModifiers modifiers)
{
    ShortcutBinding binding;
    binding.key = key;
    binding.meta = modifiers.testFlag(Qt::ControlModifier);
    binding.ctrl = modifiers.testFlag(Qt::MetaModifier);
    binding.alt = modifiers.testFlag(Qt::AltModifier);
    binding.shift = modifiers.testFlag(Qt::ShiftModifier);
    return binding;
}

bool ShortcutBinding::matches(int pressedKey, Qt::KeyboardModifiers modifiers) const
{
    return pressedKey == key && (modifiers & relevantModifiers) == qtModifiers();
}

const QVector<ShortcutKeyInfo> &shortcutKeyTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QVector<ShortcutKeyInfo> table = buildKeyTable();
    return table;
}

QString shortcutKeyLabel(int key)
{
    // An index over the table, so a lookup needs no scan. For a key outside it, value() gives an
    // empty string, which shortcutLabel replaces with "Key".
    static const QHash<int, QString> labels = [] {
        QHash<int, QString> map;
        for (const ShortcutKeyInfo &info : shortcutKeyTable())
            map.insert(info.key, info.label);
        return map;
    }();
    return labels.value(key);
}

// Only these exact spellings are accepted. Any other text, even one differing just in case, gives
// nullopt, and parseShortcut goes on to split it into parts.
std::optional<ShortcutBinding> legacyShortcutBinding(const QString &text)
{
    ShortcutBinding binding;
    if (text == QLatin1String("space"))
        binding.key = Qt::Key_Space;
    else if (text == QLatin1String("arrowLeft"))
        binding.key = Qt::Key_Left;
    else if (text == QLatin1String("escape"))
        binding.key = Qt::Key_Escape;
    else if (text == QLatin1String("meta+equal"))
        binding = ShortcutBinding{Qt::Key_Equal, true};
    else if (text == QLatin1String("meta+minus"))
        binding = ShortcutBinding{Qt::Key_Minus, true};
    else
        return std::nullopt;
    return binding;
}

std::optional<int> shortcutKeyFromName(const QString &word)
{
    for (const SpecialKey &special : specialKeys) {
        if (word == QLatin1String(special.name))
            return special.key;
    }
    // After a "key" prefix the rest is compared with the labels regardless of case: "keyK" leaves
    // "k", which equals the lower-cased "K". A plain "k" is found through shortcutKeyName instead,
    // and as that test is case-sensitive, "K" alone finds nothing.
    const bool prefixed = word.startsWith(QLatin1String("key"));
    const QString rest = prefixed ? word.mid(3).toLower() : QString();
    for (const ShortcutKeyInfo &info : shortcutKeyTable()) {
        if (shortcutKeyName(info.key) == word)
            return info.key;
        if (prefixed && info.label.toLower() == rest)
            return info.key;
    }
    return std::nullopt;
}

QString shortcutKeyName(int key)
{
    for (const SpecialKey &special : specialKeys) {
        if (special.key == key)
            return QString::fromLatin1(special.name);
    }
    // Lower-casing and dropping the spaces turns "Page Down" into "pagedown". A key outside the
    // table gives an empty name.
    return shortcutKeyLabel(key).toLower().remove(QLatin1Char(' '));
}

namespace {
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}
} // namespace

std::optional<ShortcutBinding> parseShortcut(const QString &text)
{
    if (auto legacy = legacyShortcutBinding(text))
        return legacy;
    // The key must come last, while the modifiers before it may stand in any order: "shift+meta+k"
    // and "meta+shift+k" give the same binding.
    const QStringList parts = text.split(QLatin1Char('+'));
    const std::optional<int> key = shortcutKeyFromName(parts.last());
    if (!key)
        return std::nullopt;
    // A bare key name (a presentation clicker's "pagedown", "f5", "b") is that key alone; a
    // modifier key alone is no shortcut.
    if (parts.size() == 1 && isModifierKey(*key))
        return std::nullopt;
    ShortcutBinding binding;
    binding.key = *key;
    binding.meta = parts.contains(QLatin1String("meta"));
    binding.ctrl = parts.contains(QLatin1String("ctrl"));
    binding.alt = parts.contains(QLatin1String("alt"));
    binding.shift = parts.contains(QLatin1String("shift"));
    return binding;
}

QString formatShortcut(const ShortcutBinding &binding)
{
    // The modifiers are written in a fixed order, so equal bindings give identical text however
    // they were typed or recorded: "shift+meta+k" comes back as "meta+shift+k".
    QStringList parts;
    if (binding.meta)
        parts << QStringLiteral("meta");
    if (binding.ctrl)
        parts << QStringLiteral("ctrl");
    if (binding.alt)
        parts << QStringLiteral("alt");
    if (binding.shift)
        parts << QStringLiteral("shift");
    parts << shortcutKeyName(binding.key);
    return parts.join(QLatin1Char('+'));
}

namespace {
// The keys' names as people here read them, joined by the separator.
QString shortcutLabel(const ShortcutBinding &binding, const QString &separator)
{
    QStringList parts;
    if (binding.meta)
        parts << QStringLiteral("Ctrl");
    if (binding.ctrl)
        parts << QStringLiteral("Super");
    if (binding.alt)
        parts << QStringLiteral("Alt");
    if (binding.shift)
        parts << QStringLiteral("Shift");
    QString keyName;
    // These keys read differently here than in the key table, where Space is labelled " " and the
    // left arrow "Arrow Left".
    switch (binding.key) {
    case Qt::Key_Space:
        keyName = QStringLiteral("Space");
        break;
    case Qt::Key_Left:
        keyName = QStringLiteral("Left Arrow");
        break;
    case Qt::Key_Escape:
        keyName = QStringLiteral("Esc");
        break;
    case Qt::Key_Equal:
        keyName = QStringLiteral("=");
        break;
    case Qt::Key_Minus:
        keyName = QStringLiteral("-");
        break;
    default:
        keyName = shortcutKeyLabel(binding.key);
        break;
    }
    // The fallback keeps the label from ending in a bare separator: a default binding, whose key
    // is 0, reads "Key".
    parts << (keyName.isEmpty() ? QStringLiteral("Key") : keyName);
    return parts.join(separator);
}
} // namespace

QString shortcutDisplayLabel(const ShortcutBinding &binding)
{
    return shortcutLabel(binding, QStringLiteral(" + "));
}

QString shortcutMenuLabel(const ShortcutBinding &binding)
{
    return shortcutLabel(binding, QStringLiteral("+"));
}

bool isReservedSystemShortcut(const ShortcutBinding &binding)
{
    // A further modifier lifts the reservation: Ctrl + Shift + Q is not reserved.
    return binding.meta && !binding.ctrl && !binding.alt && !binding.shift &&
           (binding.key == Qt::Key_Q || binding.key == Qt::Key_W);
}
