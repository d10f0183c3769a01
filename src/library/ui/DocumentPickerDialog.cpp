#include "library/ui/DocumentPickerDialog.h"

#include "core/AsyncSupport.h"

#include <QApplication>
#include <QFileDialog>

QString caseInsensitiveNameFilter(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : extension) {
            if (c.toLower() != c.toUpper())
                pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                pattern += c;
        }
        patterns.append(pattern);
    }
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

QFuture<std::optional<QStringList>> FileDialogDocumentPicker::pickFile(const QStringList &allowedExtensions)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(caseInsensitiveNameFilter(allowedExtensions));
    Completer<std::optional<QStringList>> completer;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completer](int result) mutable {
        if (result == QDialog::Accepted)
            completer.complete(std::optional<QStringList>(dialog->selectedFiles()));
        else
            completer.complete(std::nullopt);
    });
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.complete(std::nullopt); });
    dialog->open();
    return completer.future();
}
