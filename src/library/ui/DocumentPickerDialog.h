#pragma once
// The document picker of the desktop: a file dialog for one existing file with the importable
// extensions (in any letter case).
#include "library/documents/DocumentPicker.h"

class FileDialogDocumentPicker : public DocumentPicker
{
public:
    QFuture<std::optional<QStringList>> pickFile(const QStringList &allowedExtensions) override;
};

// documentPickerProvider with the file dialog, for the application's root container.
ProviderOverride fileDialogDocumentPicker();

// "*.[tT][xX][tT] ...": the file dialog's name patterns are case-sensitive on Linux.
QString caseInsensitiveNameFilter(const QStringList &extensions);
// The dialog's filter: "Documents (*.txt *.md ...)" in the UI's language, matching the names in
// any letter case through the patterns after it, which the dialog does not show.
QString documentNameFilter(const QStringList &extensions);
