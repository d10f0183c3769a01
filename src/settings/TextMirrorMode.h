#pragma once
// How the prompter text is mirrored. Stored and sent by value name; the order
// is the order of the mirror cycle.
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

enum class TextMirrorMode { off, horizontal, vertical };

QString textMirrorModeName(TextMirrorMode mode);
// The mode whose value name equals the value exactly; any other value, a
// non-text included, gives none.
std::optional<TextMirrorMode> parseTextMirrorMode(const QJsonValue &value);
std::optional<TextMirrorMode> parseTextMirrorMode(const QVariant &value);
std::optional<TextMirrorMode> parseTextMirrorMode(const QString &name);
TextMirrorMode nextTextMirrorMode(TextMirrorMode mode);

inline size_t qHash(TextMirrorMode mode, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(mode), seed);
}
