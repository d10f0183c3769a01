/*
 * Offers one button per export format and remembers the one clicked. The stored format alone tells
 * whether a choice was made, and exportFormatDialog passes it to a future once the dialog
 * finishes. The translated texts are set in one method, so they can be redone while the dialog is
 * open.
 */
#include "library/ui/ExportFormatDialog.h"

#include "core/AsyncSupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExportFormatDialog::ExportFormatDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("desktop-script-export-dialog"));
    setModal(true);
    m_message = new QLabel(this);
    auto *buttons = new QHBoxLayout;
    // The format names read the same in every language.
    const std::pair<ExportFormat, const char *> formats[] = {
        {ExportFormat::txt, "TXT"}, {ExportFormat::markdown, "Markdown"}, {ExportFormat::pdf, "PDF"}};
    // Runs parallel to formats: index 1 pairs Markdown with desktop-script-export-md. A new format
    // needs an entry in both arrays and a higher loop bound.
    const char *keys[] = {"desktop-script-export-txt", "desktop-script-export-md", "desktop-script-export-pdf"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(formats[i].second), this);
        button->setObjectName(QString::fromLatin1(keys[i]));
        // Push buttons in a QDialog are auto-default otherwise, and Enter would then pick a format
        // unasked.
        button->setAutoDefault(false);
        // Copied for the lambda, since the formats array ends with the constructor.
        const ExportFormat format = formats[i].first;
        connect(button, &QPushButton::clicked, this, [this, format] { choose(format); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("desktop-script-export-cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(20);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    // Comes last because it writes to m_message and m_cancel, which have no text until now.
    retranslate();
}

void ExportFormatDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ExportFormatDialog::retranslate()
{
    setWindowTitle(tr("Export Script"));
    m_message->setText(tr("Select Export Format"));
    m_cancel->setText(tr("Cancel"));
}

void ExportFormatDialog::choose(ExportFormat format)
{
    // Must be set before accept(), which emits finished, and the handler of that signal reads the
    // format.
    m_chosen = format;
    accept();
}

QFuture<std::optional<ExportFormat>> exportFormatDialog(QWidget *parent)
{
    auto *dialog = new ExportFormatDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Completer<std::optional<ExportFormat>> completer;
    // The result code is not needed: after a reject m_chosen is still empty, which is the right
    // answer.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completer]() mutable { completer.complete(dialog->chosenFormat()); });
    // Covers a dialog destroyed before it finished, which would otherwise leave the future
    // unanswered.
    QObject::connect(dialog, &QObject::destroyed, [completer]() mutable { completer.complete(std::nullopt); });
    dialog->open();
    return completer.future();
}
