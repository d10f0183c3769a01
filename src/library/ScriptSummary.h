#pragma once
// A script as the live list holds it: what the list draws and filters by, without the full
// text. A long library would otherwise keep every script's text in memory at once; the text
// of the selected script is read when it is selected (ScriptRepository::findActiveScript).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// How much of the text a list row can show on its one line.
inline constexpr int scriptPreviewLength = 200;

struct ScriptSummary {
    qint64 id = 0;
    std::optional<QString> uuid;
    QString title;
    QString description;
    // The first scriptPreviewLength characters of the text.
    QString contentPreview;
    // In UTC (a list of thousands converts no time zones); toLocalTime() where one is shown.
    QDateTime createdAt;
    QDateTime updatedAt;
    // Holds a character count (see scriptCharCount), as OraScript does.
    qint64 wordCount = 0;
    QStringList tags;
    std::optional<QDateTime> lastSyncedAt;

    bool operator==(const ScriptSummary &other) const = default;
};
