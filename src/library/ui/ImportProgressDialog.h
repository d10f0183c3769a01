#pragma once
// "Import File" while a document is read: its name, the pages read of a PDF (a moving bar for
// other documents) and Cancel, which stops the import. It appears only when the read takes a
// moment, and goes once the import has ended.
#include <QProgressDialog>
#include <memory>

class ImportProgress;
class QProgressBar;
class QTimer;

class ImportProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    // How long a read runs before the dialog shows.
    static constexpr int showAfterMs = 400;

    // Window-modal over parent; it deletes itself once the import has ended or was cancelled.
    ImportProgressDialog(QWidget *parent, QString fileName, std::shared_ptr<ImportProgress> progress);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showProgress();
    void end();
    void retranslate();

    QString m_fileName;
    std::shared_ptr<ImportProgress> m_progress;
    QProgressBar *m_bar = nullptr;
    QTimer *m_poll = nullptr;
};
