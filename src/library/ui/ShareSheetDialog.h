#pragma once
// The share sheet of the Linux desktop: a small modal dialog titled with the subject, placed by
// the origin. "Save As…" copies the file (or writes the text) where the user chooses, "Copy"
// puts a text on the clipboard, "Close" dismisses.
#include "library/documents/ShareSheet.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class ShareSheetDialog : public QDialog
{
    Q_OBJECT
public:
    // Either a file (filePath) or a text; fileName is the suggested name of a saved copy.
    ShareSheetDialog(const QString &subject, const QString &filePath, const QString &text, const QString &fileName,
                     QWidget *parent = nullptr);

    // Asks where to save; empty when cancelled. Replaceable for tests.
    std::function<QString(QWidget *parent, const QString &suggestedPath)> chooseSavePath;

    // The error of a failed save, empty otherwise.
    QString failure() const { return m_failure; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void saveAs();
    void copyText();

    QString m_filePath;
    QString m_text;
    QString m_fileName;
    QString m_failure;
    QLabel *m_name = nullptr;
    QPushButton *m_saveButton = nullptr;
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
    QFuture<void> show(const QString &subject, const QString &filePath, const QString &text, const QString &fileName,
                       const QRect &origin);
};
