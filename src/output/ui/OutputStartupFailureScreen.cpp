/*
 * Shows a centred message with three buttons for when the output could not be reached. Clicks
 * leave as signals and change nothing here; the owner answers by calling setState, which enables
 * or disables the buttons and swaps the retry label for a progress ring. retranslate sets the
 * texts and the ring together, so both a state change and a language change go through it.
 */
#include "output/ui/OutputStartupFailureScreen.h"

#include "core/ui/CircularProgressIndicator.h"
#include "output/ui/OutputTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OutputStartupFailureScreen::OutputStartupFailureScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("output-startup-error"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one at the end share the spare height and keep the content centred
    // vertically; the row's two stretches do the same across.
    column->addStretch();
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 16px; background: transparent;"));
    column->addWidget(m_message);
    column->addSpacing(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("output-startup-retry"));
    m_retry->setStyleSheet(QStringLiteral(
        "QPushButton { background: #a8c7fa; color: #062e6f; border: none; border-radius: 20px; padding: 10px 24px; }"
        "QPushButton:disabled { background: rgba(255,255,255,31); color: rgba(255,255,255,97); }"));
    // A child of the retry button, so it draws on top of it and is positioned in the button's
    // coordinates.
    m_ring = new CircularProgressIndicator(m_retry);
    m_ring->setFixedSize(16, 16);
    m_ring->hide();
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("output-startup-close"));
    m_close->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #a8c7fa; border: 1px solid #8e918f; "
                       "border-radius: 20px; padding: 10px 24px; }"
                       "QPushButton:disabled { color: rgba(255,255,255,97); border-color: rgba(255,255,255,31); }"));
    m_return = new QPushButton(this);
    m_return->setObjectName(QStringLiteral("output-startup-return-to-selector"));
    m_return->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: #a8c7fa; border: none; padding: 10px 12px; }"
                       "QPushButton:disabled { color: rgba(255,255,255,97); }"));
    for (QPushButton *button : {m_retry, m_close, m_return})
        row->addWidget(button);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    connect(m_retry, &QPushButton::clicked, this, &OutputStartupFailureScreen::retryClicked);
    connect(m_close, &QPushButton::clicked, this, &OutputStartupFailureScreen::closeClicked);
    connect(m_return, &QPushButton::clicked, this, &OutputStartupFailureScreen::returnClicked);
    // Runs last because it uses the labels, the buttons and the ring made above.
    retranslate();
}

// Retry is blocked by either activity, while close and return stay usable during a retry, so a
// long attempt can be abandoned. Closing disables all three. m_retrying is stored before
// retranslate, which reads it.
void OutputStartupFailureScreen::setState(bool retrying, bool closing)
{
    m_retrying = retrying;
    m_retry->setEnabled(!retrying && !closing);
    m_close->setEnabled(!closing);
    m_return->setEnabled(!closing);
    retranslate();
}

void OutputStartupFailureScreen::retranslate()
{
    m_message->setText(
        outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Unable to connect to the prompter output.")));
    const QString retry = outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Retry"));
    // While retrying, the label is a progress ring of the button's size.
    m_retry->setText(m_retrying ? QString() : retry);
    m_retry->setAccessibleName(retry);
    // Measured from the word even while the button shows none, so it does not shrink around the
    // ring. The 48 is the style's padding of 24 on each side: a word 36 wide gives a minimum of
    // 84.
    m_retry->setMinimumWidth(m_retry->fontMetrics().horizontalAdvance(retry) + 48);
    m_ring->setVisible(m_retrying);
    // Centres the 16-wide ring using the button's present size: 84 by 40 puts it at (34, 12).
    m_ring->move((m_retry->width() - 16) / 2, (m_retry->height() - 16) / 2);
    m_close->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Close output")));
    m_return->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Return to output selection")));
}

void OutputStartupFailureScreen::changeEvent(QEvent *event)
{
    // The texts are fetched again in the new language, and the retry button's minimum width
    // follows the new word.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
