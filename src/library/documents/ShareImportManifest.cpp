/*
 * Turns the JSON list of shared items into ShareImportItem values and finds the first that yields
 * text. Parsing is strict about the outermost object only; below it, unusable entries are dropped.
 * Reading then goes item by item: readShareItem picks a reader from the file name and MIME type,
 * and trimmedDocumentText turns blank text into nothing, which tells readFirstShareItem to go on.
 * titleFromSharedText works on its own, on text alone.
 */
#include "library/documents/ShareImportManifest.h"

#include "core/AsyncSupport.h"
#include "core/BackgroundTask.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/ImportCleanup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The text form of a JSON value; nothing for null and absent values.
std::optional<QString> jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are written without exponent or fraction, so 3.0 becomes "3". Others get
        // 17 significant digits, enough to restore the same double: 0.1 becomes
        // "0.10000000000000001".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

// Absent, null and blank values all end up as nullopt, so callers have a single case to test.
std::optional<QString> trimmedText(const QJsonValue &value)
{
    const std::optional<QString> text = jsonText(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = trimImportedText(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

ShareImportManifest parseShareImportManifest(const QJsonValue &value)
{
    if (!value.isObject())
        throw DocumentFormatError(QStringLiteral("Share import manifest must be an object"));
    const QJsonObject object = value.toObject();
    ShareImportManifest manifest;
    // Unlike the item fields, the id keeps its surrounding white space. A numeric id is accepted
    // as its text: 7 becomes "7".
    manifest.id = jsonText(object.value(QStringLiteral("id"))).value_or(QString());
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (items.isArray()) {
        // An element that is no object or has no usable path is skipped without failing the
        // manifest; the others keep their order.
        for (const QJsonValue &element : items.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject item = element.toObject();
            const std::optional<QString> path = trimmedText(item.value(QStringLiteral("path")));
            if (!path)
                continue;
            manifest.items.append({*path, trimmedText(item.value(QStringLiteral("fileName"))),
                                   trimmedText(item.value(QStringLiteral("mimeType")))});
        }
    }
    return manifest;
}

std::optional<QString> titleFromSharedText(const QString &text)
{
    // Splitting at line feeds comes first, so the carriage return of a CRLF ending is still in the
    // line here, becomes a space and is trimmed off. Compiled once, as the object is static.
    static const QRegularExpression spaces(QStringLiteral(
        "[\\x{0009}-\\x{000D}\\x{0020}\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
        "\\x{3000}\\x{FEFF}]+"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = trimImportedText(line.replace(spaces, QStringLiteral(" ")));
        if (line.isEmpty())
            continue;
        // Counted in code points, since a cut by UTF-16 units could split a surrogate pair. A line
        // of 61 code points loses its last one.
        const QList<uint> codePoints = line.toUcs4();
        if (codePoints.size() > 60)
            line = QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), 60);
        return line;
    }
    return std::nullopt;
}

namespace {

// GCC 12 mishandles the lifetime of temporaries and block-scoped locals inside coroutine
// bodies (a shared string loses a reference), so the coroutines here await named futures only
// and keep everything else in plain functions.
QFuture<std::optional<QString>> trimmedDocumentText(QFuture<ImportedDocument> reading)
{
    const ImportedDocument document = co_await reading;
    const QString text = trimImportedText(document.text);
    co_return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QFuture<std::optional<QString>> readShareItem(ShareImportItem item)
{
    const QString name = item.fileName ? *item.fileName : documentBaseName(item.path);
    const QString extension = documentExtension(name);
    // A text MIME type in any letter case lets an item through whatever its extension, so "notes"
    // with "Text/Plain" is read.
    const bool textTyped = item.mimeType && item.mimeType->toLower().startsWith(QLatin1String("text/"));
    // A refused item gives a finished, empty future and no error, so the search in
    // readFirstShareItemNow moves on.
    if (!importableExtensions().contains(extension) && !textTyped)
        return readyFuture(std::optional<QString>());
    if (!extension.isEmpty()) // the path's own base name decides the format
        return trimmedDocumentText(readDocumentFile(item.path));
    const QString path = item.path;
    // Without an extension there is nothing to choose a format by, so the bytes are extracted
    // under a fixed .txt name. The lambda holds its own copy of the path because it can run after
    // this function has returned.
    return trimmedDocumentText(runInBackground(
        [path] {
            return extractDocumentTextNow(readImportFileBytes(path), QString::fromUtf16(sharedTextDispatchName));
        },
        documentImportPool()));
}

namespace {

QFuture<std::optional<QString>> readFirstShareItemNow(ShareImportManifest manifest)
{
    // One item is read at a time: the next is not started until this one proves to have no text.
    // An error thrown by co_await ends the loop, and later items are not tried.
    for (ShareImportItem item : manifest.items) {
        QFuture<std::optional<QString>> reading = readShareItem(item);
        const std::optional<QString> text = co_await reading;
        if (text)
            co_return text;
    }
    co_return std::nullopt;
}

} // namespace

QFuture<std::optional<QString>> readFirstShareItem(ShareImportManifest manifest)
{
    return readFirstShareItemNow(manifest);
}
