/*
 * Builds a fixed column of labels once, a bold heading over lineCount text rows, and afterwards
 * replaces only their texts through setLines.
 */
#include "teleprompter/follow/ui/FollowDebugPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void setDebugTextColor(QWidget *widget, const QColor &color)
{
    // Changes a copy of the widget's own palette, so its other colour roles stay as they are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

FollowDebugPanel::FollowDebugPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("prompter-debug-panel"));
    // A plain child QWidget does not paint its Window colour unless this is set, so the dark fill
    // below depends on it.
    setAutoFillBackground(true);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(0, 0, 0, 222));
    setPalette(fill);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    m_heading = new QLabel(this);
    QFont heading = m_heading->font();
    heading.setBold(true);
    m_heading->setFont(heading);
    setDebugTextColor(m_heading, Qt::white);
    column->addWidget(m_heading);
    column->addSpacing(8);
    for (int i = 0; i < lineCount; ++i) {
        auto *line = new QLabel(this);
        QFont f = line->font();
        f.setPointSize(12);
        line->setFont(f);
        setDebugTextColor(line, QColor(255, 255, 255, 179));
        column->addWidget(line);
        m_lines << line;
    }
}

void FollowDebugPanel::setLines(const QStringList &lines)
{
    m_heading->setText(QCoreApplication::translate("TeleprompterScreen", "Debug Mode"));
    // value() gives an empty string past the end, so a shorter list blanks the remaining rows,
    // while entries beyond lineCount are not shown.
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setText(lines.value(i));
}
