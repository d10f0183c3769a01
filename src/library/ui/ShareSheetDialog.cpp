/*
 * Shows the sheet for an exported file or text and turns its outcome into a future. shareFile and
 * shareText both go through show(), which creates a self-deleting dialog and ties a Completer to
 * its finished signal. An empty m_filePath marks the text case, and Save As, Open and Copy each
 * branch on it. Actions that end the sheet go through finish(), which stores the error before
 * closing because the finished handler reads failure(). A cancelled file choice, or an Open that
 * finds no application, leaves the sheet up and the future pending.
 */
#include "library/ui/ShareSheetDialog.h"

#include "core/AppLocalizations.h"
#include "core/AsyncSupport.h"
#include "core/ui/AppTheme.h"
#include "library/documents/ExportError.h"
#include "library/documents/ScriptExporter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Compares cleaned absolute paths as text, so "." and ".." are resolved but symbolic links are not
// followed.
bool isWithin(const QString &path, const QString &folder)
{
    // writableLocation() gives an empty string when it cannot name a location; nothing counts as
    // lying within that.
    if (folder.isEmpty())
        return false;
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The added slash keeps out siblings that share a prefix: "/home/u/Documents" starts with
    // "/home/u/Doc" but does not lie within it.
    return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

} // namespace

QString saveAsStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStandardPaths::StandardLocation ownFolders[] = {
        QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation, QStandardPaths::AppConfigLocation,
        QStandardPaths::CacheLocation, QStandardPaths::RuntimeLocation};
    // One failed condition is enough for the home folder: no Documents path, a path that is not an
    // existing folder, or one equal to or below any of the folders listed above.
    bool usable = !documents.isEmpty() && QFileInfo(documents).isDir();
    for (const QStandardPaths::StandardLocation own : ownFolders)
        usable = usable && !isWithin(documents, QStandardPaths::writableLocation(own));
    return usable ? documents : QDir::homePath();
}

// filePath and text are alternatives: a non-empty filePath wins, and text is then not read. The
// widgets are built without wording here; retranslate() fills them in at the end.
ShareSheetDialog::ShareSheetDialog(const QString &subject, const QString &filePath, const QString &text,
                                   const QString &fileName, QWidget *parent)
    : QDialog(parent), m_subject(subject), m_filePath(filePath), m_text(text), m_fileName(fileName)
{
    setObjectName(QStringLiteral("share-sheet"));
    setWindowTitle(subject);
    setModal(true);
    // The two function members get their defaults here, so a replacement has to be assigned after
    // construction and before the button is clicked.
    chooseSavePath = [](QWidget *parent, const QString &suggestedPath) {
        return QFileDialog::getSaveFileName(parent, QString(), suggestedPath);
    };
    openFile = [](const QUrl &file) { return QDesktopServices::openUrl(file); };

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("share-sheet-heading"));
    m_heading->setWordWrap(true);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    // Scales the style's own font rather than fixing a size: 10 points become 11.5.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    m_heading->setFont(headingFont);

    auto *icon = new QLabel(this);
    // MatchExtension judges by the name alone, which also works for a text that has no file on
    // disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(m_fileName, QMimeDatabase::MatchExtension);
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    // The style's generic file icon stands in when the icon theme has none for this type.
    icon->setPixmap(QIcon::fromTheme(type.iconName(), style()->standardIcon(QStyle::SP_FileIcon)).pixmap(iconSize));
    m_name = new QLabel(m_fileName, this);
    m_name->setObjectName(QStringLiteral("share-sheet-name"));
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("share-sheet-details"));
    QPalette detailsPalette = m_details->palette();
    detailsPalette.setColor(QPalette::WindowText, colorSchemeOf(parent ? parent : this).secondaryText);
    m_details->setPalette(detailsPalette);
    auto *nameAndDetails = new QVBoxLayout;
    nameAndDetails->setSpacing(2);
    nameAndDetails->addWidget(m_name);
    nameAndDetails->addWidget(m_details);
    auto *file = new QHBoxLayout;
    file->setSpacing(12);
    file->addWidget(icon);
    file->addLayout(nameAndDetails, 1);

    // A push button in a dialog is auto-default unless told otherwise and would take over Enter
    // when focused. Switching that off leaves Close, made the default below, as the button that
    // Enter presses.
    const auto button = [this](const char *key) {
        auto *created = new QPushButton(this);
        created->setObjectName(QString::fromLatin1(key));
        created->setAutoDefault(false);
        return created;
    };
    m_saveButton = button("share-sheet-save");
    m_openButton = button("share-sheet-open");
    m_copyButton = button("share-sheet-copy");
    m_closeButton = button("share-sheet-close");
    m_closeButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_copyButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("share-sheet-note"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden, and takes no room in the layout, until showOpenFailure() has something to say.
    m_note->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(m_heading);
    layout->addLayout(file);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    connect(m_saveButton, &QPushButton::clicked, this, &ShareSheetDialog::saveAs);
    connect(m_openButton, &QPushButton::clicked, this, &ShareSheetDialog::openFileWithDefaultApplication);
    connect(m_copyButton, &QPushButton::clicked, this, &ShareSheetDialog::copy);
    // Rejecting directly leaves m_failure empty, so a dismissed sheet completes the future
    // normally and not with an error.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the labels and buttons exist, since it writes to them without checking.
    retranslate();
}

// Qt sends LanguageChange when a translator is installed or removed; the texts are then set again
// on the open sheet.
void ShareSheetDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Derives every text from the members, so it can run any number of times. The window title is the
// caller's subject and is left alone.
void ShareSheetDialog::retranslate()
{
    const QString name = m_subject.isEmpty() ? m_fileName : m_subject;
    // suffix() is the part after the last dot, so "Scene.2.PDF" gives "pdf". Whatever is neither
    // "pdf" nor "md", including no extension at all, is announced as plain text.
    const QString extension = QFileInfo(m_fileName).suffix().toLower();
    if (extension == QLatin1String("pdf"))
        m_heading->setText(tr("“%1” exported as PDF").arg(name));
    else if (extension == QLatin1String("md"))
        m_heading->setText(tr("“%1” exported as Markdown").arg(name));
    else
        m_heading->setText(tr("“%1” exported as plain text").arg(name));
    const QLocale locale = appLocalizationsOf(this).locale();
    // A file shows its size on disk with one decimal in steps of 1024, so 1536 bytes read as 1.5
    // kilobytes. A text shows its number of Unicode code points: an emoji that QString stores as
    // two UTF-16 units counts once, which m_text.size() would not give.
    if (!m_filePath.isEmpty())
        m_details->setText(
            locale.formattedDataSize(QFileInfo(m_filePath).size(), 1, QLocale::DataSizeTraditionalFormat));
    else
        m_details->setText(tr("%1 characters").arg(locale.toString(m_text.toUcs4().size())));
    m_saveButton->setText(tr("Save As…"));
    m_openButton->setText(tr("Open"));
    m_copyButton->setText(tr("Copy"));
    m_closeButton->setText(tr("Close"));
    // Only after a failed Open is there a note to word again in the new language.
    if (!m_openFailedPath.isEmpty())
        showOpenFailure();
}

// The error is stored first because done() emits finished, whose handler in show() reads failure()
// to choose between completing and failing the future.
void ShareSheetDialog::finish(const QString &error)
{
    m_failure = error;
    done(error.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
}

// Copies the exported file, or writes the text as UTF-8, to the path chosen. A write or copy error
// still closes the sheet and reaches the caller through finish().
void ShareSheetDialog::saveAs()
{
    const QString target = chooseSavePath(this, QDir(saveAsStartFolder()).filePath(m_fileName));
    // Cancelling the file choice returns to the sheet, where the other actions remain available.
    if (target.isEmpty())
        return;
    QString error;
    if (!m_filePath.isEmpty()) {
        // When the user picks the exported file itself there is nothing to copy, and the removal
        // below would delete the source. The step is skipped and counts as success.
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(m_filePath).absoluteFilePath()) {
            // QFile::copy() refuses to overwrite, so an existing target has to go first. When
            // there is none, the removal fails without effect.
            QFile::remove(target);
            QFile source(m_filePath);
            if (!source.copy(target))
                error = QStringLiteral("Cannot save file, path = '%1' (%2)").arg(target, source.errorString());
        }
    } else {
        QFile file(target);
        // Encoded once so that the number of bytes written can be compared with the number
        // expected. The length of m_text would not do: "é" is one character but two bytes.
        const QByteArray bytes = m_text.toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            error = QStringLiteral("Cannot save file, path = '%1' (%2)").arg(target, file.errorString());
    }
    finish(error);
}

// Three outcomes: a failure to prepare the text's file closes the sheet with an error, a
// successful open closes it without one, and a refused open keeps it up with a note.
void ShareSheetDialog::openFileWithDefaultApplication()
{
    QString path = m_filePath;
    if (path.isEmpty()) {
        // A text is opened as a file of its own, beside the exported PDFs.
        try {
            // exportFolder() may throw an ExportError; its message becomes the sheet's failure
            // instead of leaving the click handler as an exception.
            path = QDir(exportFolder()).filePath(m_fileName);
        } catch (const ExportError &error) {
            finish(QString::fromUtf8(error.what()));
            return;
        }
        QFile file(path);
        const QByteArray bytes = m_text.toUtf8();
        // Truncate replaces the content of an earlier file of the same name. A short write counts
        // as a failure, just like a failed open.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            finish(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, file.errorString()));
            return;
        }
    }
    if (openFile(QUrl::fromLocalFile(path))) {
        finish(QString());
        return;
    }
    // The export itself worked: the sheet stays, says where the file is, and still offers Save As.
    m_openFailedPath = QDir::toNativeSeparators(path);
    showOpenFailure();
}

// Reads the path from m_openFailedPath, which must be set beforehand; keeping it in a member lets
// retranslate() build the note again later.
void ShareSheetDialog::showOpenFailure()
{
    m_note->setText(tr("The file could not be opened: no application on this computer opens it. It is saved at %1")
                        .arg(m_openFailedPath));
    m_note->setVisible(!m_openFailedPath.isEmpty());
    // The note has just been added to the visible layout, so the dialog has to grow to fit it.
    adjustSize();
}

// A text goes to the clipboard as it is; a file goes as a reference in several formats, so its
// content is not read here.
void ShareSheetDialog::copy()
{
    if (m_filePath.isEmpty()) {
        QApplication::clipboard()->setText(m_text);
    } else {
        // File managers paste a copied file from its address (GNOME's from its own list).
        auto *data = new QMimeData;
        const QUrl url = QUrl::fromLocalFile(m_filePath);
        data->setUrls({url});
        // Plain text is what a text field can paste: there the user gets the path.
        data->setText(m_filePath);
        // This format is the verb "copy", a line break and the encoded address, in which a space
        // in the name becomes %20.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        // The clipboard takes ownership of data, so it must not be deleted here.
        QApplication::clipboard()->setMimeData(data);
    }
    finish(QString());
}

// The sheet opens centred over the window, as the app's other dialogs do: the button that asked
// for it (the origin) does not place it.
QFuture<void> DesktopShareSheet::shareFile(const QString &path, const QRect &, const QString &subject)
{
    // The empty text goes unused: the path decides that this is the file case, and also supplies
    // the displayed name.
    return show(subject, path, QString(), QFileInfo(path).fileName());
}

QFuture<void> DesktopShareSheet::shareText(const QString &text, const QRect &, const QString &subject,
                                           const QString &fileName)
{
    // The empty path is what marks this as a text for the dialog.
    return show(subject, QString(), text, fileName);
}

// The returned future completes when the sheet closes or is destroyed, and fails with an
// ExportError when an action recorded a failure.
QFuture<void> DesktopShareSheet::show(const QString &subject, const QString &filePath, const QString &text,
                                      const QString &fileName)
{
    // May be null when no window of the application is active; the dialog then opens without a
    // parent.
    QWidget *window = QApplication::activeWindow();
    auto *dialog = new ShareSheetDialog(subject, filePath, text, fileName, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Completer<void> completer;
    // finished is emitted while the dialog still exists, so failure() can be read. The copies of
    // the completer captured here and below refer to the same future, and since a normal close
    // also ends in destroyed, the outcome must be set here first.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completer]() mutable {
        if (dialog->failure().isEmpty())
            completer.complete();
        else
            completer.completeError(std::make_exception_ptr(ExportError(dialog->failure())));
    });
    // An abandoned sheet (its window closed under it) counts as dismissed.
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.complete(); });
    dialog->adjustSize();
    // open() returns at once, unlike exec(), so the caller receives the future while the sheet is
    // still showing.
    dialog->open();
    return completer.future();
}

ProviderOverride desktopShareSheet()
{
    return shareSheetProvider.overrideWith(
        [](ProviderRef &) -> std::shared_ptr<ShareSheet> { return std::make_shared<DesktopShareSheet>(); });
}
