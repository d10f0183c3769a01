/*
 * Gathers the slow-changing snapshot fields into one value and compares two of them. A new field
 * needs a line in both functions: without the copy it keeps its default, and without the
 * comparison its change goes unnoticed.
 */
#include "output/PrompterOutputConfigKey.h"

bool PrompterOutputConfigKey::operator==(const PrompterOutputConfigKey &o) const
{
    // Cheap fields first; the text last (shared data makes an unchanged text a pointer compare).
    return highlightsActivated == o.highlightsActivated && lineHeight == o.lineHeight &&
           textMirrorMode == o.textMirrorMode && backgroundColorArgb == o.backgroundColorArgb &&
           alwaysShowChrome == o.alwaysShowChrome && bodyPassthrough == o.bodyPassthrough &&
           maxLineWidthPercent == o.maxLineWidthPercent && horizontalMargin == o.horizontalMargin &&
           readingBand == o.readingBand && letterSpacing == o.letterSpacing && textAlign == o.textAlign &&
           paragraphSpacingPolicy == o.paragraphSpacingPolicy && sessionId == o.sessionId && title == o.title &&
           speechLanguage == o.speechLanguage && paragraphBreaks == o.paragraphBreaks &&
           paragraphSpacing == o.paragraphSpacing && displayText == o.displayText;
}

PrompterOutputConfigKey buildOutputConfigKey(const OutputSnapshotSource &state, const OutputSnapshotSettings &settings,
                                             const QString &sessionId, const QString &title)
{
    PrompterOutputConfigKey key;
    key.sessionId = sessionId;
    key.title = title;
    key.displayText = state.displayText;
    // The breaks come first because the spacing is computed for their count: three breaks pass 3
    // to outputParagraphSpacing.
    key.paragraphBreaks = outputParagraphBreaks(state);
    key.paragraphSpacing = outputParagraphSpacing(state, key.paragraphBreaks.size());
    key.paragraphSpacingPolicy = state.layout.paragraphSpacing;
    key.highlightsActivated = state.highlightsActivated;
    key.lineHeight = state.lineHeight;
    key.textMirrorMode = state.textMirrorMode;
    key.speechLanguage = state.speechLanguage;
    // The same text in each key built here, so leaving it out of equality hides no change. Were it
    // to vary, operator== would have to include it.
    key.themeName = QStringLiteral("standardDark");
    // The opacity is kept only as part of the colour, so a new percentage changes the key only if
    // it changes the resulting ARGB value.
    key.backgroundColorArgb = outputBackgroundArgb(settings.backgroundOpacityPercent);
    key.alwaysShowChrome = settings.alwaysShowChrome;
    key.bodyPassthrough = settings.bodyPassthrough;
    key.maxLineWidthPercent = state.layout.maxLineWidthPercent;
    key.horizontalMargin = state.layout.horizontalMargin;
    key.readingBand = state.layout.readingBand;
    key.letterSpacing = state.layout.letterSpacing;
    key.textAlign = state.layout.textAlign;
    return key;
}
