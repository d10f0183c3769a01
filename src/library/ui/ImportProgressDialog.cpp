/*
 * Shows how far an import has got and lets the user cancel it. The dialog shares an ImportProgress
 * object with its creator: a timer reads it every 100 ms, moves the bar and closes the dialog once
 * the import has finished. The window appears only if the import is still going after showAfterMs.
 * Finishing and cancelling both end in end(), which also deletes the dialog.
 */
#include "library/ui/ImportProgressDialog.h"

#include "library/documents/ImportProgress.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <limits>

namespace {
// How often the pages read are shown.
constexpr int pollMs = 100;
} // namespace

ImportProgressDialog::ImportProgressDialog(QWidget *parent, QString fileName, std::shared_ptr<ImportProgress> progress)
    : QProgressDialog(parent), m_fileName(std::move(fileName)), m_progress(std::move(progress))
{
    setObjectName(QStringLiteral("import-progress"));
    setWindowModality(Qt::WindowModal);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("import-progress-label"));
    label->setWordWrap(true);
    setLabel(label);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("import-progress-bar"));
    setBar(m_bar);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("import-progress-cancel"));
    setCancelButton(cancel);
    setMinimumWidth(420);
    // Shown by the timer below, never by the dialog's own guess of the time left.
    setAutoReset(false);
    setAutoClose(false);
    // QProgressDialog shows itself when this time runs out; the largest int puts that off by about
    // 24 days.
    setMinimumDuration(std::numeric_limits<int>::max());
    // An empty range makes the bar a busy indicator until the page count is known.
    m_bar->setRange(0, 0);
    retranslate();
    m_poll = new QTimer(this);
    m_poll->setInterval(pollMs);
    connect(m_poll, &QTimer::timeout, this, &ImportProgressDialog::showProgress);
    // Cancel, Esc or the window's close button stop the import.
    const auto stop = [this] {
        // The import may have finished since the last tick, up to 100 ms ago, and is then left as
        // it is.
        if (!m_progress->isFinished())
            m_progress->cancel();
        end();
    };
    // One dismissal may emit both signals. Running stop twice does no harm, as stopping the timer,
    // hiding and deleteLater() can all be repeated.
    connect(this, &QProgressDialog::canceled, this, stop);
    connect(this, &QDialog::rejected, this, stop);
    // Polling starts before the window is shown, so a short import ends the dialog unseen.
    m_poll->start();
    QTimer::singleShot(showAfterMs, this, [this] {
        if (!m_progress->isFinished() && !m_progress->isCancelled())
            show();
    });
}

void ImportProgressDialog::end()
{
    // Deletion waits for the event loop, so the timer is stopped first. Pointers to the dialog
    // must not be used after that.
    m_poll->stop();
    hide();
    deleteLater();
}

void ImportProgressDialog::showProgress()
{
    if (m_progress->isFinished()) {
        end();
        return;
    }
    const ImportProgress::Pages pages = m_progress->pages();
    // The bar itself: the dialog's own setValue would run the event loop here.
    if (pages.count > 0 && m_bar->maximum() != pages.count)
        m_bar->setRange(0, pages.count);
    // The label is rebuilt only when the page changes: 3 read of 12 sets the bar to 3 in a range
    // of 0 to 12 and adds "Page 3 of 12".
    if (pages.count > 0 && m_bar->value() != pages.read) {
        m_bar->setValue(pages.read);
        retranslate();
    }
}

void ImportProgressDialog::retranslate()
{
    setWindowTitle(tr("Import File"));
    setCancelButtonText(tr("Cancel"));
    // Read afresh, so that a language change in mid-import keeps the page line.
    const ImportProgress::Pages pages = m_progress->pages();
    QString text = tr("Importing %1…").arg(m_fileName);
    if (pages.count > 0)
        text += QLatin1Char('\n') + tr("Page %1 of %2").arg(pages.read).arg(pages.count);
    setLabelText(text);
}

void ImportProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QProgressDialog::changeEvent(event);
}
