/*
 * Lets the user pick one existing file in a dialog that does not block, and hands the selected
 * paths to a future. The name filter is built from the extensions in two halves, a readable one to
 * show and a bracketed one that does the matching.
 */
#include "library/ui/DocumentPickerDialog.h"

#include "core/AsyncSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>

ProviderOverride fileDialogDocumentPicker()
{
    return documentPickerProvider.overrideWith(
        [](ProviderRef &) -> std::shared_ptr<DocumentPicker> { return std::make_shared<FileDialogDocumentPicker>(); });
}

QString caseInsensitiveNameFilter(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : extension) {
            // Only characters with two cases need a bracket pair: "mp3" becomes *.[mM][pP]3, since
            // the digit is the same in both forms.
            if (c.toLower() != c.toUpper())
                pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                pattern += c;
        }
        patterns.append(pattern);
    }
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

// For txt and md the English result is "Documents (*.txt *.md) (*.[tT][xX][tT] *.[mM][dD])".
QString documentNameFilter(const QStringList &extensions)
{
    QStringList shown;
    for (const QString &extension : extensions)
        shown.append(QStringLiteral("*.") + extension);
    return QCoreApplication::translate("DocumentImport", "Documents (%1)").arg(shown.join(QLatin1Char(' '))) +
           QLatin1Char(' ') + caseInsensitiveNameFilter(extensions);
}

QFuture<std::optional<QStringList>> FileDialogDocumentPicker::pickFile(const QStringList &allowedExtensions)
{
    // With no active window the parent is null and the dialog opens as a window of its own.
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The last parenthesised patterns match; the name before them is what the dialog shows.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(documentNameFilter(allowedExtensions));
    Completer<std::optional<QStringList>> completer;
    // The paths are read here, while the dialog still exists; it deletes itself after closing.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completer](int result) mutable {
        if (result == QDialog::Accepted)
            completer.complete(std::optional<QStringList>(dialog->selectedFiles()));
        else
            completer.complete(std::nullopt);
    });
    // Answers the future when the dialog is destroyed without finishing, for example along with
    // its parent window. It also runs after a normal finish, so the code relies on the first
    // completion standing.
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.complete(std::nullopt); });
    dialog->open();
    return completer.future();
}
