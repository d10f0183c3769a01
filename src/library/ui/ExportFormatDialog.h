#pragma once
// The modal chooser of the export format: "Export Script", "Select Export Format", then TXT,
// Markdown, PDF and Cancel.
#include "library/documents/ExportFormat.h"

#include <QDialog>
#include <QFuture>
#include <optional>

class QLabel;
class QPushButton;

class ExportFormatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportFormatDialog(QWidget *parent = nullptr);

    // The chosen format; nothing after Cancel or when dismissed.
    std::optional<ExportFormat> chosenFormat() const { return m_chosen; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void choose(ExportFormat format);

    std::optional<ExportFormat> m_chosen;
    QLabel *m_message = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Shows the chooser over parent; answers the chosen format or nothing.
QFuture<std::optional<ExportFormat>> exportFormatDialog(QWidget *parent);
