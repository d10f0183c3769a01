#pragma once
// The slow-changing part of an output snapshot. While it stays the same, reading-position
// changes are coalesced to one snapshot per frame; when it changes, a snapshot goes at once.
// The theme name is carried but left out of equality.
#include "output/OutputSnapshotWriter.h"

struct PrompterOutputConfigKey {
    QString sessionId;
    QString title;
    QString displayText;
    QList<qint64> paragraphBreaks;
    QList<qint64> paragraphSpacing;
    ScriptParagraphSpacing paragraphSpacingPolicy = ScriptParagraphSpacing::standard;
    bool highlightsActivated = false;
    double lineHeight = 0;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    QString speechLanguage;
    QString themeName;
    qint64 backgroundColorArgb = 0;
    bool alwaysShowChrome = false;
    bool bodyPassthrough = false;
    int maxLineWidthPercent = 100;
    double horizontalMargin = 24;
    PrompterReadingBandPosition readingBand = PrompterReadingBandPosition::middle;
    double letterSpacing = 0.5;
    PrompterTextAlign textAlign = PrompterTextAlign::start;

    bool operator==(const PrompterOutputConfigKey &other) const;
};

PrompterOutputConfigKey buildOutputConfigKey(const OutputSnapshotSource &state, const OutputSnapshotSettings &settings,
                                             const QString &sessionId, const QString &title);
