/*
 * Draws a status chip whose size follows its text. setStatus stores the state, fixes the widget's
 * size from sizeHint and asks for a repaint. sizeHint and paintEvent both take their lines from
 * labelLines and their metrics from labelFont, so the text is painted with the same breaks it was
 * measured with.
 */
#include "output/ui/OutputStatusChip.h"

#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QPainter>
#include <QTextLayout>

namespace {
constexpr int kMaxWidth = 180;
constexpr int kMinHeight = 32;
constexpr int kPadH = 10;
constexpr int kPadV = 6;
constexpr int kDot = 8;
constexpr int kGap = 6;
// With the values above this is 180 - 20 - 8 - 6 = 146 pixels, the widest a text line may get.
constexpr int kTextRoom = kMaxWidth - 2 * kPadH - kDot - kGap;
} // namespace

OutputStatusChip::OutputStatusChip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("output-status-chip"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void OutputStatusChip::setStatus(bool listening, const QString &label)
{
    if (listening == m_listening && label == m_label)
        return;
    m_listening = listening;
    m_label = label;
    setAccessibleName(label);
    setFixedSize(sizeHint());
    update();
}

QFont OutputStatusChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    return f;
}

QStringList OutputStatusChip::labelLines() const
{
    const QFontMetrics metrics(labelFont());
    QTextLayout layout(m_label, labelFont());
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kTextRoom);
        // One line is stored already, so this is the second and last. It takes the whole rest of
        // the label rather than the layout's own line, so that elidedText sees the overflow and
        // ends it with an ellipsis.
        if (lines.size() == 1) {
            lines.append(metrics.elidedText(m_label.mid(line.textStart()), Qt::ElideRight, kTextRoom));
            break;
        }
        lines.append(m_label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize OutputStatusChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const QStringList lines = labelLines();
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int width = std::min(kMaxWidth, 2 * kPadH + kDot + kGap + textWidth);
    const int height = std::max(kMinHeight, 2 * kPadV + int(lines.size()) * metrics.height());
    return QSize(width, height);
}

void OutputStatusChip::paintEvent(QPaintEvent *)
{
    const PrompterChromeTheme chrome;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = chrome.mutedForegroundColor;
    // Scaling the alpha keeps transparency the theme colour may already have, where setting 0.10
    // would override it.
    tint.setAlphaF(tint.alphaF() * 0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    const QColor dot = m_listening ? chrome.activeColor : chrome.mutedForegroundColor;
    painter.drawPixmap(QPointF(kPadH, (height() - kDot) / 2.0),
                       materialIconPixmap(QStringLiteral("circle"), dot, kDot, devicePixelRatioF()));
    painter.setFont(labelFont());
    painter.setPen(chrome.mutedForegroundColor);
    const QFontMetrics metrics(labelFont());
    const QStringList lines = labelLines();
    double y = (height() - lines.size() * metrics.height()) / 2.0;
    for (const QString &line : lines) {
        painter.drawText(QRectF(kPadH + kDot + kGap, y, kTextRoom, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += metrics.height();
    }
}
