/*
 * Carries an import from the file picker to the editor through a chain of coroutines.
 * pickAndReadDocument waits for a path, has the file read off the calling thread while the screen
 * shows progress, and gives back a document or nothing. importFileIntoEditor passes that document
 * on and turns exceptions into a message on the screen.
 */
#include "library/documents/DocumentPicker.h"

#include "core/AsyncSupport.h"
#include "core/StateError.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/ImportProgress.h"

#include <QCoreApplication>

const Provider<std::shared_ptr<DocumentPicker>> documentPickerProvider(
    [](ProviderRef &) -> std::shared_ptr<DocumentPicker> {
        throw StateError(QStringLiteral("The file picker is not available"));
    },
    "documentPickerProvider");

namespace {
QFuture<DocumentPickResult> pickResultOf(QFuture<std::optional<QStringList>> picking)
{
    const std::optional<QStringList> files = co_await picking;
    if (!files)
        co_return DocumentPickResult{DocumentPickResultKind::cancelled, std::nullopt};
    // The picker answered but gave no usable path. This is kept apart from a cancelled pick
    // because the user is told about it. Further paths in the list are ignored.
    if (files->isEmpty() || files->first().isEmpty())
        co_return DocumentPickResult{DocumentPickResultKind::inaccessible, std::nullopt};
    co_return DocumentPickResult{DocumentPickResultKind::selected, files->first()};
}
} // namespace

QFuture<DocumentPickResult> pickDocument(DocumentPicker &picker)
{
    return pickResultOf(picker.pickFile(importableExtensions()));
}

QString inaccessibleFileText()
{
    return QCoreApplication::translate(
        "DocumentImport", "The selected file could not be accessed. Choose it again and grant file access.");
}

QString importFailedText(const QString &error)
{
    // An error text that itself contains "%1" comes through unchanged, since a single arg() call
    // replaces only the template's marker.
    return QCoreApplication::translate("DocumentImport", "Import Failed: %1").arg(error);
}

QFuture<std::optional<ImportedDocument>> pickAndReadDocument(CallingScreen screen)
{
    // The local shared_ptr keeps the picker alive while the coroutine is suspended; pickDocument
    // takes only a reference.
    const std::shared_ptr<DocumentPicker> picker = screen.container->read(documentPickerProvider);
    QFuture<DocumentPickResult> picking = pickDocument(*picker);
    const DocumentPickResult picked = co_await picking;
    if (picked.kind == DocumentPickResultKind::inaccessible && screen.isShown())
        screen.show({inaccessibleFileText()});
    // path holds a value only for selected, so this return has to come before the dereference
    // below.
    if (picked.kind != DocumentPickResultKind::selected)
        co_return std::nullopt;
    const QString path = *picked.path;
    const std::shared_ptr<ImportProgress> progress = std::make_shared<ImportProgress>();
    screen.showImport(documentBaseName(path), progress);
    std::optional<ImportedDocument> document;
    std::exception_ptr failure;
    try {
        QFuture<ImportedDocument> reading = readDocumentFile(path, ImportProgress::readControl(progress));
        document = co_await reading;
    } catch (...) {
        // Stored instead of rethrown here, so that finish() below runs after a failed read as well
        // as a good one.
        failure = std::current_exception();
    }
    progress->finish();
    // Cancelled: nothing was read, and nothing is said.
    if (progress->isCancelled() || !screen.isShown())
        co_return std::nullopt;
    // Comes after the check above, so a failure of a cancelled import, or of one whose screen is
    // gone, is dropped.
    if (failure)
        std::rethrow_exception(failure);
    co_return document;
}

QFuture<void> importFileIntoEditor(CallingScreen editor,
                                   std::function<void(const ImportedDocument &document)> applyImportedDocument)
{
    std::exception_ptr failure;
    try {
        QFuture<std::optional<ImportedDocument>> picking = pickAndReadDocument(editor);
        const std::optional<ImportedDocument> document = co_await picking;
        // Without a document there is nothing left to say: pickAndReadDocument has already
        // reported an inaccessible file. An exception from applyImportedDocument is shown like a
        // read error.
        if (document) {
            applyImportedDocument(*document);
            editor.show({QCoreApplication::translate("DocumentImport", "File imported successfully")});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && editor.isShown())
        editor.show({importFailedText(errorText(failure))});
}
