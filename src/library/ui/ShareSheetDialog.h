#pragma once
// The share step of the Linux desktop: a modal dialog, titled with the subject and centred over the
// window, that says what was exported (the script, the format, the file name and its size) and
// offers "Save As…" (a copy where the user chooses), "Open" (with the desktop's default
// application) and "Copy" (the file, or the text, to the clipboard). Each closes the dialog, but
// an Open that finds no application: the sheet then says where the file is and stays. "Close"
// dismisses it.
#include "library/documents/ShareSheet.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

// Where "Save As…" starts: the user's Documents folder, or the home folder when Documents is
// missing or lies in one of the app's own folders (data, configuration, cache, runtime).
QString saveAsStartFolder();

class ShareSheetDialog : public QDialog
{
    Q_OBJECT
public:
    // Either a file (filePath) or a text; fileName is the name a copy gets, its extension the
    // format (".pdf", ".md", ".txt").
    ShareSheetDialog(const QString &subject, const QString &filePath, const QString &text, const QString &fileName,
                     QWidget *parent = nullptr);

    // Asks where to save; empty when cancelled. Replaceable for tests.
    std::function<QString(QWidget *parent, const QString &suggestedPath)> chooseSavePath;
    // Opens a file with the desktop's default application; false when none could. Replaceable.
    std::function<bool(const QUrl &file)> openFile;

    // The error of a failed action, empty otherwise.
    QString failure() const { return m_failure; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void saveAs();
    void openFileWithDefaultApplication();
    void copy();
    void finish(const QString &error);
    void showOpenFailure();

    QString m_subject;
    QString m_filePath;
    QString m_text;
    QString m_fileName;
    QString m_failure;
    // The file Open found no application for; empty until then.
    QString m_openFailedPath;
    QLabel *m_heading = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_details = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

class DesktopShareSheet : public ShareSheet
{
public:
    QFuture<void> shareFile(const QString &path, const QRect &origin, const QString &subject) override;
    QFuture<void> shareText(const QString &text, const QRect &origin, const QString &subject,
                            const QString &fileName) override;

private:
    QFuture<void> show(const QString &subject, const QString &filePath, const QString &text, const QString &fileName);
};

// shareSheetProvider with the dialog, for the application's root container.
ProviderOverride desktopShareSheet();
