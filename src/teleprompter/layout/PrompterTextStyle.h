#pragma once
// The style of prompter text: size and letter spacing in logical pixels, the line-height factor
// (one line's pitch is size x factor), weight, colour and shadows. The font is the platform's
// default family with "sans-serif" as fallback. A style with an invalid colour draws in the
// surrounding text colour.
#include "core/Providers.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QTextCharFormat>
#include <memory>
#include <optional>

struct TextShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;

    friend bool operator==(const TextShadow &, const TextShadow &) = default;
};
Q_DECLARE_METATYPE(QList<TextShadow>)

struct PrompterTextStyle {
    double fontSize = 28;
    double letterSpacing = 0.5;
    double heightFactor = 1.8;
    int weight = 600;
    QColor color;
    QList<TextShadow> shadows;

    friend bool operator==(const PrompterTextStyle &, const PrompterTextStyle &) = default;
    QString toString() const;
};

// The family fallback list of prompter text.
inline const QStringList prompterFontFallbacks{QStringLiteral("sans-serif")};

// The font at a text scale (the size and letter spacing are multiplied by it).
QFont prompterFont(const PrompterTextStyle &style, double textScale = 1.0);
// One line's pitch in pixels: size x factor x scale.
double prompterLinePitch(const PrompterTextStyle &style, double textScale = 1.0);

// The character format of a span: font, colour and the shadows (under shadowsProperty as a
// QList<TextShadow>, for the painter to draw under the glyphs).
inline constexpr int prompterShadowsProperty = QTextFormat::UserProperty + 1;
QTextCharFormat prompterCharFormat(const PrompterTextStyle &style, double textScale = 1.0);

// The "current" values that the base style falls back to, one set per UI engine. The teleprompter
// screen sets them from the settings before it asks for the style.
struct PrompterTextStyleState {
    std::optional<double> currentPrompterFontSize;
    std::optional<double> currentPrompterLineHeight;
    std::optional<double> currentPrompterLetterSpacing;
};

extern const Provider<std::shared_ptr<PrompterTextStyleState>> prompterTextStyleStateProvider;

// The base style of all prompter text: weight 600, no colour or shadows of its own. A missing
// value takes the engine's current one, else 28 / 0.5 / 1.8.
PrompterTextStyle prompterTextStyle(const PrompterTextStyleState &current,
                                    std::optional<double> fontSize = std::nullopt,
                                    std::optional<double> letterSpacing = std::nullopt,
                                    std::optional<double> heightFactor = std::nullopt);
