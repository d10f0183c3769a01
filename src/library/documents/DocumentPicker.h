#pragma once
// Choosing one document to import, and the editor's Import File command.
#include "core/Providers.h"
#include "library/CallingScreen.h"
#include "library/documents/ImportedDocument.h"

#include <QFuture>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

enum class DocumentPickResultKind { cancelled, inaccessible, selected };

struct DocumentPickResult {
    DocumentPickResultKind kind = DocumentPickResultKind::cancelled;
    std::optional<QString> path; // only for selected

    bool operator==(const DocumentPickResult &) const = default;
};

// The platform's single-file picker.
class DocumentPicker
{
public:
    virtual ~DocumentPicker() = default;
    // The picked files' paths (a path may be empty when the file cannot be reached), or nothing
    // when the user cancelled.
    virtual QFuture<std::optional<QStringList>> pickFile(const QStringList &allowedExtensions) = 0;
};

// A file dialog, installed by the application (library/ui/DocumentPickerDialog.h); tests put their
// own picker in its place. Without one, reading it throws a StateError.
extern const Provider<std::shared_ptr<DocumentPicker>> documentPickerProvider;

QFuture<DocumentPickResult> pickDocument(DocumentPicker &picker);

// The texts shown around a picked import.
QString inaccessibleFileText();
QString importFailedText(const QString &error);

// Picks a document and reads it; nothing when cancelled, inaccessible (which the screen is told)
// or when the screen went away meanwhile. Reading errors propagate.
QFuture<std::optional<ImportedDocument>> pickAndReadDocument(CallingScreen screen);

// The script editor's Import File command: picks a document, reads it, and hands it to the
// editor (applyImportedDocument), then says "File imported successfully" or why it failed.
QFuture<void> importFileIntoEditor(CallingScreen editor,
                                   std::function<void(const ImportedDocument &document)> applyImportedDocument);
