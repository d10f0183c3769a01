#pragma once
// Turning the prompter's display state into the snapshot the output window renders, and the
// snapshot into its wire map (all 28 keys, every time).
#include "alignment/VisualFocusState.h"
#include "output/PrompterOutputRecords.h"

#include <QMap>

// What the writer reads of the prompter's display state.
struct OutputSnapshotSource {
    QString displayText;
    bool isListening = false;
    bool highlightsActivated = false;
    VisualFocusState focus;
    QString speechLanguage;
    double fontSize = 32;
    double lineHeight = 1.5;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    PrompterLayoutSpec layout;
    // The prepared script's break offsets; none when no script is prepared.
    std::optional<QList<int>> preparedParagraphBreaks;
    // Paragraph index -> blank lines before it; none without a paragraph layout.
    std::optional<QMap<int, int>> paragraphBlankLines;
};

// The three settings the snapshot carries.
struct OutputSnapshotSettings {
    bool alwaysShowChrome = false;
    double backgroundOpacityPercent = 100;
    bool bodyPassthrough = false;

    friend bool operator==(const OutputSnapshotSettings &, const OutputSnapshotSettings &) = default;
};

// The prepared script's breaks, else those of the display text.
QList<qint64> outputParagraphBreaks(const OutputSnapshotSource &source);
// One entry per break: the blank lines before that paragraph (zeros without a paragraph layout).
QList<qint64> outputParagraphSpacing(const OutputSnapshotSource &source, qsizetype breakCount);
// Alpha-only black: round(clamp(percent, 0, 100) x 255 / 100) << 24.
qint64 outputBackgroundArgb(double opacityPercent);
// Every UTF-16 unit of a surrogate (paired or lone) becomes one space; the length stays.
QString outputSafeText(const QString &text);

PrompterOutputSnapshot buildOutputSnapshot(const OutputSnapshotSource &source, const QString &sessionId,
                                           const QString &title, qint64 sequence,
                                           const OutputSnapshotSettings &settings);
QVariantMap outputSnapshotToMap(const PrompterOutputSnapshot &snapshot);
