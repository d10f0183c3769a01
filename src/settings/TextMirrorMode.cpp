/*
 * Converts mirror modes to and from their value names and steps through their cycle. The names are
 * spelled out only in textMirrorModeName. The JSON and variant overloads check the type and pass
 * the text to the QString overload, which searches those names.
 */
#include "settings/TextMirrorMode.h"

QString textMirrorModeName(TextMirrorMode mode)
{
    switch (mode) {
    case TextMirrorMode::off:
        return QStringLiteral("off");
    case TextMirrorMode::horizontal:
        return QStringLiteral("horizontal");
    case TextMirrorMode::vertical:
        return QStringLiteral("vertical");
    }
    return QStringLiteral("off");
}

std::optional<TextMirrorMode> parseTextMirrorMode(const QString &name)
{
    // A new mode has to be listed here too, or its name cannot be read back. "Off" with a capital
    // gives none.
    for (const auto mode : {TextMirrorMode::off, TextMirrorMode::horizontal, TextMirrorMode::vertical}) {
        if (textMirrorModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

std::optional<TextMirrorMode> parseTextMirrorMode(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseTextMirrorMode(value.toString());
}

std::optional<TextMirrorMode> parseTextMirrorMode(const QVariant &value)
{
    // Tests the stored type, because toString() would also turn a number into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseTextMirrorMode(value.toString());
}

TextMirrorMode nextTextMirrorMode(TextMirrorMode mode)
{
    switch (mode) {
    case TextMirrorMode::off:
        return TextMirrorMode::horizontal;
    case TextMirrorMode::horizontal:
        return TextMirrorMode::vertical;
    case TextMirrorMode::vertical:
        return TextMirrorMode::off;
    }
    return TextMirrorMode::off;
}
