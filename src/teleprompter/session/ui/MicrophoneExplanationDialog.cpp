/*
 * Builds a small two-button dialog and offers it as a question with a future for its answer. The
 * buttons only accept or reject; ask() turns the dialog's result into true or false. The dialog
 * runs without a nested event loop and deletes itself after closing, so the caller holds nothing
 * but the future.
 */
#include "teleprompter/session/ui/MicrophoneExplanationDialog.h"

#include "core/AsyncSupport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

MicrophoneExplanationDialog::MicrophoneExplanationDialog(const QString &purpose, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("MicrophoneExplanationDialog", "Microphone access needed"));
    auto *title = new QLabel(windowTitle(), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    // The purpose is put into the middle of a sentence, so it should be a phrase that reads on
    // after "for".
    m_body = new QLabel(QCoreApplication::translate("MicrophoneExplanationDialog",
                                                    "Oratelle needs microphone access for %1. It is only enabled when "
                                                    "you tap the related feature and is not collected in the "
                                                    "background.")
                            .arg(purpose),
                        this);
    m_body->setWordWrap(true);
    m_notNow = new QPushButton(QCoreApplication::translate("MicrophoneExplanationDialog", "Not now"), this);
    m_notNow->setFlat(true);
    m_continue = new QPushButton(QCoreApplication::translate("MicrophoneExplanationDialog", "Continue"), this);
    // As the default button it is pressed by Enter; Escape rejects, as in any QDialog.
    m_continue->setDefault(true);
    connect(m_notNow, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_notNow);
    buttons->addWidget(m_continue);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(m_body);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

QString MicrophoneExplanationDialog::bodyText() const
{
    return m_body->text();
}

QFuture<bool> MicrophoneExplanationDialog::ask(QWidget *parent, const QString &purpose)
{
    // Captured by value in both handlers below, so the answer can still be given after this
    // function has returned.
    Completer<bool> answer;
    auto *dialog = new MicrophoneExplanationDialog(purpose, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) mutable { answer.complete(result == QDialog::Accepted); });
    // Covers a dialog destroyed without being finished, for instance together with its parent;
    // otherwise the future would stay open. After a normal close both handlers run, finished
    // first, so this relies on the first answer being the one that counts.
    QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(false); });
    // Returns at once, unlike exec(); the answer comes later through the future.
    dialog->open();
    return answer.future();
}
