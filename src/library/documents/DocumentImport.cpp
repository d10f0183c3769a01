#include "library/documents/DocumentImport.h"

#include "core/BackgroundTask.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/DocxText.h"
#include "library/documents/ImportCleanup.h"
#include "library/documents/PdfText.h"
#include "library/documents/TextDecoding.h"

#include "core/BoundedRead.h"

#include <QFile>

ImportedDocument extractDocumentTextNow(QByteArray bytes, const QString &fileName)
{
    const QString extension = documentExtension(fileName);
    if (!importableExtensions().contains(extension))
        throw UnsupportedDocumentError(QStringLiteral("Unsupported document type: ") + extension);
    const DocumentImportFormat format = importFormatForExtension(extension);
    const ImportCleanupOptions options = cleanupPresetFor(format);
    QString text;
    switch (format) {
    case DocumentImportFormat::txt:
    case DocumentImportFormat::markdown: {
        QString decoded = decodeImportedText(bytes);
        bytes = QByteArray(); // the caller's bytes are moved in: no longer held while cleaning
        text = cleanPlainText(std::move(decoded), options);
        break;
    }
    case DocumentImportFormat::docx:
        text = extractDocxText(bytes, options);
        break;
    case DocumentImportFormat::pdf:
        text = extractPdfText(bytes, options);
        break;
    }
    if (text.isEmpty())
        throw DocumentFormatError(QStringLiteral("Imported document is empty"));
    return {documentTitleFromFileName(fileName), text};
}

QString documentTooLargeText()
{
    return QStringLiteral("Document is too large");
}

QByteArray readImportFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentImportError(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    const std::optional<QByteArray> bytes = readAtMost(file, maxImportFileBytes);
    if (file.error() != QFileDevice::NoError)
        throw DocumentImportError(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
    if (!bytes)
        throw DocumentImportError(documentTooLargeText());
    return *bytes;
}

ImportedDocument readDocumentFileNow(const QString &path)
{
    return extractDocumentTextNow(readImportFileBytes(path), documentBaseName(path));
}

QFuture<ImportedDocument> extractDocumentText(QByteArray bytes, const QString &fileName)
{
    return runInBackground(
        [bytes = std::move(bytes), fileName]() mutable { return extractDocumentTextNow(std::move(bytes), fileName); });
}

QFuture<ImportedDocument> readDocumentFile(const QString &path)
{
    return runInBackground([path] { return readDocumentFileNow(path); });
}
