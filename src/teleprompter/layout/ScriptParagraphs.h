#pragma once
// The script view's paragraphs and the keys of its layout: paragraph boundaries from the
// script's paragraph breaks, the key that changes with anything that moves glyphs, and the
// small decisions of the view's layout pass.
#include "language/ScriptContent.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"
#include "teleprompter/layout/PrompterTextStyle.h"

#include <QList>
#include <QSizeF>
#include <QString>

struct ParagraphRecord {
    int index = 0;
    qint64 start = 0;
    // Without the paragraph's ending line feed.
    qint64 end = 0;
    QString text;

    friend bool operator==(const ParagraphRecord &, const ParagraphRecord &) = default;
};

QList<ParagraphRecord> buildParagraphRecords(const ScriptContent &content);

QString buildLayoutKey(const PrompterTextStyle &style, bool chromeVisible, const ScriptContent &content,
                       const PrompterLayoutSpec &spec, const QSizeF &size);
QString buildHighlightKey(const QString &layoutKey, qint64 partialEnd, qint64 predictedEnd, bool highlightsOn);

// A reset to the start while idle: the view then does not scroll back to the top.
bool isIdleResetToTop(bool listeningStarted, bool listening, qint64 renderedPartialEnd, qint64 lastScrollAnchor,
                      bool styleChanged, bool highlightsOn);

// The paragraph of the reading point for the progress marker: the first whose end lies past the
// last read character, the last when none does, 0 without paragraphs.
int currentParagraphIndex(const QList<ParagraphRecord> &records, qint64 lockedIndex, qint64 partialIndex);
