#pragma once
// The document picker of the desktop: a file dialog for one existing file with the importable
// extensions (in any letter case).
#include "library/documents/DocumentPicker.h"

class FileDialogDocumentPicker : public DocumentPicker
{
public:
    QFuture<std::optional<QStringList>> pickFile(const QStringList &allowedExtensions) override;
};

// "*.[tT][xX][tT] ...": the file dialog's name patterns are case-sensitive on Linux.
QString caseInsensitiveNameFilter(const QStringList &extensions);
