#pragma once
// The document formats the library can import, and how a file name maps onto them.
#include <QString>
#include <QStringList>

enum class DocumentImportFormat { txt, markdown, docx, pdf };

// "DocumentImportFormat.txt" and so on.
QString toString(DocumentImportFormat format);

// Lower-case extensions, in the order the file picker offers them.
const QStringList &importableExtensions();

// Fails with UnsupportedDocumentError "Unsupported document type: <extension>".
DocumentImportFormat importFormatForExtension(const QString &extension);

// The part after the last ".", lower-cased; empty without a "." or when the name ends with it.
QString documentExtension(const QString &name);
// The last path component; "\" counts as a separator too.
QString documentBaseName(const QString &path);
// The name without its extension (a leading dot is kept), trimmed.
QString documentTitleFromFileName(const QString &name);
