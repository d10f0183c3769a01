/*
 * Converts the layout choices between enumerations, stored names and log text, and gathers them
 * from the settings into one spec. The parsers search by comparing with enumName, so writing and
 * reading share one set of names. Settings text passes through these parsers, while the numbers
 * are taken over without limits here; computeTextBlockWidth later keeps the column inside the
 * viewport.
 */
#include "teleprompter/layout/PrompterLayoutParameters.h"

#include "settings/AppSettings.h"
#include "settings/OrderedJson.h"

#include <cmath>

double anchorFraction(PrompterReadingBandPosition band)
{
    switch (band) {
    case PrompterReadingBandPosition::top:
        return 0.25;
    case PrompterReadingBandPosition::bottom:
        return 0.75;
    case PrompterReadingBandPosition::middle:
        break;
    }
    // The middle band arrives here, and so does a value outside the enumerators, so the fraction
    // is defined for every input.
    return 0.5;
}

QString enumName(PrompterReadingBandPosition value)
{
    switch (value) {
    case PrompterReadingBandPosition::top:
        return QStringLiteral("top");
    case PrompterReadingBandPosition::middle:
        return QStringLiteral("middle");
    case PrompterReadingBandPosition::bottom:
        return QStringLiteral("bottom");
    }
    // Reached only by a value that matches no enumerator, such as an out-of-range index cast to
    // the type. It gets the name of the parser's default.
    return QStringLiteral("middle");
}

QString enumName(PrompterTextAlign value)
{
    // Everything except center is named start, which is also the parser's fallback.
    return value == PrompterTextAlign::center ? QStringLiteral("center") : QStringLiteral("start");
}

QString enumName(ScriptParagraphSpacing value)
{
    switch (value) {
    case ScriptParagraphSpacing::compact:
        return QStringLiteral("compact");
    case ScriptParagraphSpacing::standard:
        return QStringLiteral("standard");
    case ScriptParagraphSpacing::loose:
        return QStringLiteral("loose");
    }
    return QStringLiteral("standard");
}

QString toString(PrompterReadingBandPosition value)
{
    return QStringLiteral("PrompterReadingBandPosition.") + enumName(value);
}

QString toString(PrompterTextAlign value)
{
    return QStringLiteral("PrompterTextAlign.") + enumName(value);
}

QString toString(ScriptParagraphSpacing value)
{
    return QStringLiteral("ScriptParagraphSpacing.") + enumName(value);
}

namespace {
// The array size is deduced from the braced list at the call, so a new enumerator must be added to
// that list as well as to enumName; otherwise its stored name reads back as the fallback.
template<class E, int N>
E parseName(const QString &name, const E (&values)[N], E fallback)
{
    for (E value : values) {
        if (enumName(value) == name)
            return value;
    }
    return fallback;
}
} // namespace

PrompterReadingBandPosition parseReadingBandPosition(const QString &name)
{
    using P = PrompterReadingBandPosition;
    return parseName(name, {P::top, P::middle, P::bottom}, P::middle);
}

ScriptParagraphSpacing parseScriptParagraphSpacing(const QString &name)
{
    using S = ScriptParagraphSpacing;
    return parseName(name, {S::compact, S::standard, S::loose}, S::standard);
}

PrompterTextAlign parsePrompterTextAlign(const QString &name)
{
    using A = PrompterTextAlign;
    return parseName(name, {A::start, A::center}, A::start);
}

QString layoutNumberText(double value)
{
    // NaN and the infinities are handled first, so formatJsonDouble receives finite values only.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return formatJsonDouble(value);
}

QString PrompterLayoutSpec::toString() const
{
    // The leading :: is needed because the member toString hides the free functions of the same
    // name inside this class.
    return QStringLiteral("PrompterLayoutSpec(maxLineWidthPercent: ") + QString::number(maxLineWidthPercent) +
           QStringLiteral(", horizontalMargin: ") + layoutNumberText(horizontalMargin) +
           QStringLiteral(", readingBand: ") + ::toString(readingBand) + QStringLiteral(", letterSpacing: ") +
           layoutNumberText(letterSpacing) + QStringLiteral(", paragraphSpacing: ") + ::toString(paragraphSpacing) +
           QStringLiteral(", textAlign: ") + ::toString(textAlign) + QLatin1Char(')');
}

QDebug operator<<(QDebug debug, const PrompterLayoutSpec &spec)
{
    // Restores the stream's quoting and spacing on return, so noquote does not affect what the
    // caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << spec.toString();
    return debug;
}

PrompterLayoutSpec layoutSpecFromSettings(const AppSettings &settings)
{
    PrompterLayoutSpec spec;
    // The conversion to int drops any fraction, so the column width is a whole percentage.
    spec.maxLineWidthPercent = int(settings.prompterMaxLineWidthPercent);
    spec.horizontalMargin = settings.prompterHorizontalMargin;
    // An unknown or empty stored name does not fail; it gives the middle band, and the two other
    // names below fall back in the same way.
    spec.readingBand = parseReadingBandPosition(settings.prompterReadingBand);
    spec.letterSpacing = settings.prompterLetterSpacing;
    spec.paragraphSpacing = parseScriptParagraphSpacing(settings.prompterParagraphSpacingPolicy);
    spec.textAlign = parsePrompterTextAlign(settings.prompterTextAlign);
    return spec;
}
