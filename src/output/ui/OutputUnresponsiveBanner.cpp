/*
 * Builds a one-row banner of icon, message, retry button and close button, and paints its own
 * rounded background behind them. The constructor wires the buttons to the two callbacks and sets
 * the texts through retranslate, which runs again on each LanguageChange event.
 */
#include "output/ui/OutputUnresponsiveBanner.h"

#include "core/ui/MaterialIcons.h"
#include "output/ui/OutputTexts.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

OutputUnresponsiveBanner::OutputUnresponsiveBanner(std::function<void()> retry, std::function<void()> close,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("output-unresponsive-banner"));
    setAttribute(Qt::WA_TranslucentBackground);
    const PrompterChromeTheme chrome;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 6, 8);
    row->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialIconPixmap(QStringLiteral("error_outline"), chrome.activeColor, 17));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: white; font-size: 13px; background: transparent;"));
    // The stretch of 1 gives the message the spare width, so the buttons stay at the right and a
    // long text wraps.
    row->addWidget(m_message, 1);
    row->addSpacing(8);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("output-unresponsive-retry"));
    m_retry->setFlat(true);
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: none; padding: 4px 8px; }"
                       "QPushButton:hover { background: rgba(255,255,255,20); border-radius: 4px; }"));
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("output-unresponsive-close"));
    m_close->setAutoRaise(true);
    m_close->setIcon(materialIcon(QStringLiteral("close"), chrome.mutedForegroundColor, 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    // The callbacks are copied into the connections and called untested, so both have to be set;
    // an empty std::function throws when called.
    connect(m_retry, &QPushButton::clicked, this, [retry] { retry(); });
    connect(m_close, &QToolButton::clicked, this, [close] { close(); });
    // Texts are looked up through the parent chain, so a banner built outside an output root
    // starts with the English source texts until a later retranslate.
    retranslate();
}

void OutputUnresponsiveBanner::retranslate()
{
    const QString message =
        outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Connection interrupted — showing the last frame"));
    m_message->setText(message);
    // The accessible name has to change together with the visible message, or the two would differ
    // after a language switch.
    setAccessibleName(message);
    m_retry->setText(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Retry")));
    m_close->setToolTip(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Close output")));
}

void OutputUnresponsiveBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = PrompterChromeTheme().activeColor;
    border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1));
    painter.setBrush(QColor(0, 0, 0, 0x8C));
    // The half-pixel inset keeps the one-pixel border inside the widget: a 300 by 40 banner is
    // stroked along 0.5 to 299.5 and 0.5 to 39.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void OutputUnresponsiveBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
