#pragma once
// Statistics of a script's text: characters, lines and the estimated reading time.
//
// The estimate counts words of letters and digits (joined by ' ’ -) at 2.5 per second, Han
// characters at 4, kana at 6 and Hangul syllables at 5 per second, rounded to whole seconds.
#include "core/AppLocalizations.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

struct ReadingUnitCounts {
    qint64 wordMatches = 0;
    qint64 hanChars = 0;
    qint64 kanaChars = 0;
    qint64 hangulSyllables = 0;
    bool operator==(const ReadingUnitCounts &) const = default;
};

ReadingUnitCounts countReadingUnits(const QString &text);
// Whole seconds, rounded half away from zero.
qint64 estimateReadingTime(const QString &text);
// "1m 0s" / "1分0秒" / "1分 0秒"; under a minute only the seconds ("45s", "45秒"). No hour unit.
QString formatReadingTime(qint64 seconds, AppUiLanguage language);
// The script card's form: the minutes always, also under a minute ("0m 45s", "0分45秒", "0分 45秒").
QString formatCardReadingTime(qint64 seconds, AppUiLanguage language);

// Line-feed characters plus one (an empty text has one line).
qint64 countEditorLines(const QString &text);

// One statistic of a ScriptStatsRow: a label above its value.
struct ScriptStatItem {
    QString label;
    QString value;
    std::optional<QColor> valueColor;
};

// Characters (untrimmed UTF-16 code units), Lines and Est. Time of the editor's content.
QList<ScriptStatItem> editorStatItems(const QString &content, AppUiLanguage language);
