#pragma once
// The queue of text handed over through the desktop's services entry: manifests as the host
// lists them, and reading the text out of their items.
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

struct ShareImportItem {
    QString path; // trimmed, never empty
    std::optional<QString> fileName;
    std::optional<QString> mimeType;

    bool operator==(const ShareImportItem &) const = default;
};

struct ShareImportManifest {
    QString id; // empty when the manifest has none
    QList<ShareImportItem> items;

    bool operator==(const ShareImportManifest &) const = default;
};

// Fails with DocumentFormatError "Share import manifest must be an object".
ShareImportManifest parseShareImportManifest(const QJsonValue &value);

// The first line that is not blank, white space collapsed, cut to 60 code points; nothing when
// every line is blank.
std::optional<QString> titleFromSharedText(const QString &text);

// The file name that makes an item without extension read as plain text.
inline constexpr const char16_t *sharedTextDispatchName = u"导入文本.txt";
// The title of a text without a usable first line.
inline constexpr const char16_t *sharedTextDefaultTitle = u"导入文本";

// The item's trimmed text, or nothing when its type is not importable or its text is blank.
// Reading and extraction errors propagate.
QFuture<std::optional<QString>> readShareItem(ShareImportItem item);
// The first item that gives a text.
QFuture<std::optional<QString>> readFirstShareItem(ShareImportManifest manifest);
