#include "library/ui/ShareSheetDialog.h"

#include "core/AsyncSupport.h"
#include "library/documents/ExportError.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

ShareSheetDialog::ShareSheetDialog(const QString &subject, const QString &filePath, const QString &text,
                                   const QString &fileName, QWidget *parent)
    : QDialog(parent), m_filePath(filePath), m_text(text), m_fileName(fileName)
{
    setObjectName(QStringLiteral("share-sheet"));
    setWindowTitle(subject);
    setModal(true);
    chooseSavePath = [](QWidget *parent, const QString &suggestedPath) {
        return QFileDialog::getSaveFileName(parent, QString(), suggestedPath);
    };

    m_name = new QLabel(m_fileName, this);
    m_name->setObjectName(QStringLiteral("share-sheet-name"));
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("share-sheet-save"));
    m_copyButton = new QPushButton(this);
    m_copyButton->setObjectName(QStringLiteral("share-sheet-copy"));
    m_copyButton->setVisible(m_filePath.isEmpty());
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("share-sheet-close"));
    m_closeButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_copyButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addLayout(buttons);

    connect(m_saveButton, &QPushButton::clicked, this, &ShareSheetDialog::saveAs);
    connect(m_copyButton, &QPushButton::clicked, this, &ShareSheetDialog::copyText);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    retranslate();
}

void ShareSheetDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ShareSheetDialog::retranslate()
{
    m_saveButton->setText(tr("Save As…"));
    m_copyButton->setText(tr("Copy"));
    m_closeButton->setText(tr("Close"));
}

void ShareSheetDialog::saveAs()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString target = chooseSavePath(this, QDir(folder).filePath(m_fileName));
    if (target.isEmpty())
        return;
    QString error;
    if (!m_filePath.isEmpty()) {
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(m_filePath).absoluteFilePath()) {
            QFile::remove(target);
            QFile source(m_filePath);
            if (!source.copy(target))
                error = QStringLiteral("Cannot save file, path = '%1' (%2)").arg(target, source.errorString());
        }
    } else {
        QFile file(target);
        const QByteArray bytes = m_text.toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            error = QStringLiteral("Cannot save file, path = '%1' (%2)").arg(target, file.errorString());
    }
    m_failure = error;
    done(error.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
}

void ShareSheetDialog::copyText()
{
    QApplication::clipboard()->setText(m_text);
    accept();
}

QFuture<void> DesktopShareSheet::shareFile(const QString &path, const QRect &origin, const QString &subject)
{
    return show(subject, path, QString(), QFileInfo(path).fileName(), origin);
}

QFuture<void> DesktopShareSheet::shareText(const QString &text, const QRect &origin, const QString &subject,
                                           const QString &fileName)
{
    return show(subject, QString(), text, fileName, origin);
}

QFuture<void> DesktopShareSheet::show(const QString &subject, const QString &filePath, const QString &text,
                                      const QString &fileName, const QRect &origin)
{
    QWidget *window = QApplication::activeWindow();
    auto *dialog = new ShareSheetDialog(subject, filePath, text, fileName, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Completer<void> completer;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completer]() mutable {
        if (dialog->failure().isEmpty())
            completer.complete();
        else
            completer.completeError(std::make_exception_ptr(ExportError(dialog->failure())));
    });
    // An abandoned sheet (its window closed under it) counts as dismissed.
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.complete(); });
    dialog->adjustSize();
    if (window && origin.isValid()) {
        const QPoint below =
            window->mapToGlobal(QPoint(origin.center().x() - dialog->width() / 2, origin.bottom() + 4));
        dialog->move(below);
    }
    dialog->open();
    return completer.future();
}
