#pragma once
// The reader's layout choices for the prompter text: column width and margins, where the reading
// band sits, letter spacing, paragraph spacing and alignment. The wire carries the enumerations
// by index, so their declaration order is fixed.
#include <QDebug>
#include <QString>

struct AppSettings;

enum class PrompterReadingBandPosition { top, middle, bottom };
enum class PrompterTextAlign { start, center };
enum class ScriptParagraphSpacing { compact, standard, loose };

// Where the anchor line sits in the reading area, as a fraction of its height.
double anchorFraction(PrompterReadingBandPosition band);

// Stored names ("middle") and text forms ("PrompterReadingBandPosition.middle").
QString enumName(PrompterReadingBandPosition value);
QString enumName(PrompterTextAlign value);
QString enumName(ScriptParagraphSpacing value);
QString toString(PrompterReadingBandPosition value);
QString toString(PrompterTextAlign value);
QString toString(ScriptParagraphSpacing value);

// Exact, case-sensitive names; anything else gives the default (middle, standard, start).
PrompterReadingBandPosition parseReadingBandPosition(const QString &name);
ScriptParagraphSpacing parseScriptParagraphSpacing(const QString &name);
PrompterTextAlign parsePrompterTextAlign(const QString &name);

struct PrompterLayoutSpec {
    int maxLineWidthPercent = 100;
    double horizontalMargin = 24.0;
    PrompterReadingBandPosition readingBand = PrompterReadingBandPosition::middle;
    double letterSpacing = 0.5;
    ScriptParagraphSpacing paragraphSpacing = ScriptParagraphSpacing::standard;
    PrompterTextAlign textAlign = PrompterTextAlign::start;

    friend bool operator==(const PrompterLayoutSpec &, const PrompterLayoutSpec &) = default;
    QString toString() const;
};

QDebug operator<<(QDebug debug, const PrompterLayoutSpec &spec);

PrompterLayoutSpec layoutSpecFromSettings(const AppSettings &settings);

// Number text as the log and text forms print it: "24.0", "0.5", "NaN", "Infinity".
QString layoutNumberText(double value);
