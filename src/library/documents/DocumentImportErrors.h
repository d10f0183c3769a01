#pragma once
// Failures of document import. Their text is shown after "Import Failed: " as it stands.
#include <QString>
#include <stdexcept>

class DocumentImportError : public std::runtime_error
{
public:
    explicit DocumentImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The file's extension names no format we can read.
class UnsupportedDocumentError : public DocumentImportError
{
public:
    using DocumentImportError::DocumentImportError;
};

// The content does not have the form its format requires (also: nothing readable in it).
class DocumentFormatError : public DocumentImportError
{
public:
    using DocumentImportError::DocumentImportError;
};

// The user stopped the import.
class DocumentImportCancelledError : public DocumentImportError
{
public:
    DocumentImportCancelledError() : DocumentImportError(QStringLiteral("Import cancelled")) {}
};
