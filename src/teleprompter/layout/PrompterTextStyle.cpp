/*
 * Turns a prompter text style into what Qt's text classes take: a font, a character format and a
 * line pitch, each at a given text scale. The character format is built on the font, so both
 * follow the same scaling. The base style picks each metric from the argument, then from the
 * shared state, then from a constant. That state is read at the time of the call, so later changes
 * to it do not reach a style already built.
 */
#include "teleprompter/layout/PrompterTextStyle.h"

#include "teleprompter/layout/PrompterLayoutParameters.h"

#include <QGuiApplication>
#include <QScreen>

// Shadows appear only as a count, so two unequal styles can give the same text; operator== tells
// them apart.
QString PrompterTextStyle::toString() const
{
    return QStringLiteral("PrompterTextStyle(fontSize: ") + layoutNumberText(fontSize) +
           QStringLiteral(", letterSpacing: ") + layoutNumberText(letterSpacing) + QStringLiteral(", height: ") +
           layoutNumberText(heightFactor) + QStringLiteral(", weight: ") + QString::number(weight) +
           QStringLiteral(", color: ") + (color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("none")) +
           QStringLiteral(", shadows: ") + QString::number(shadows.size()) + QLatin1Char(')');
}

namespace {
// Qt fonts take whole pixel sizes; a point size at the logical DPI keeps fractional pixel sizes.
double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

QString defaultFamily()
{
    return QGuiApplication::font().family();
}
} // namespace

QFont prompterFont(const PrompterTextStyle &style, double textScale)
{
    QFont font;
    QStringList families{defaultFamily()};
    families += prompterFontFallbacks;
    font.setFamilies(families);
    font.setWeight(QFont::Weight(style.weight));
    const double pixels = style.fontSize * textScale;
    // Qt rejects point sizes of zero or less, so such a style keeps the default size. At 96 DPI,
    // size 28 at scale 1.5 is 42 pixels, set as 31.5 points.
    if (pixels > 0)
        font.setPointSizeF(pixels * 72.0 / logicalDpi());
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * textScale);
    font.setKerning(true);
    return font;
}

double prompterLinePitch(const PrompterTextStyle &style, double textScale)
{
    return style.fontSize * style.heightFactor * textScale;
}

QTextCharFormat prompterCharFormat(const PrompterTextStyle &style, double textScale)
{
    QTextCharFormat format;
    format.setFont(prompterFont(style, textScale));
    if (style.color.isValid())
        format.setForeground(style.color);
    // Without shadows the property is absent, not an empty list.
    if (!style.shadows.isEmpty())
        format.setProperty(prompterShadowsProperty, QVariant::fromValue(style.shadows));
    return format;
}

const Provider<std::shared_ptr<PrompterTextStyleState>>
    prompterTextStyleStateProvider([](ProviderRef &) { return std::make_shared<PrompterTextStyleState>(); },
                                   "prompterTextStyleStateProvider");

PrompterTextStyle prompterTextStyle(const PrompterTextStyleState &current, std::optional<double> fontSize,
                                    std::optional<double> letterSpacing, std::optional<double> heightFactor)
{
    PrompterTextStyle style;
    // Only an empty optional falls through to the next source; an explicit 0 is kept.
    style.fontSize = fontSize.value_or(current.currentPrompterFontSize.value_or(28.0));
    style.letterSpacing = letterSpacing.value_or(current.currentPrompterLetterSpacing.value_or(0.5));
    style.heightFactor = heightFactor.value_or(current.currentPrompterLineHeight.value_or(1.8));
    style.weight = 600;
    return style;
}
