/*
 * Shows statistics as label-over-value pairs with small dots between them, and offers the same row
 * inside a bordered box. setItems() compares the number of items with that of the previous call: a
 * different number rebuilds the widgets, while an equal one keeps them and gives them new texts
 * and colours. Labels are looked up by object names that carry the item's index, so renaming them
 * breaks the lookup.
 */
#include "library/ui/ScriptStatsRow.h"

#include "core/ui/FlowLayout.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class StatsDot : public QWidget
{
public:
    // The fixed size keeps a layout from stretching the dot, whose centre falls at (6, 18).
    explicit StatsDot(QWidget *parent) : QWidget(parent) { setFixedSize(12, 36); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at paint time, so the dot follows a palette change.
        QColor color = palette().color(QPalette::PlaceholderText);
        color.setAlphaF(0.5);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), 2.0, 2.0);
    }
};
} // namespace

ScriptStatsRow::ScriptStatsRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("script-stats-row"));
    new FlowLayout(this, 10, 6);
}

void ScriptStatsRow::setItems(const QList<ScriptStatItem> &items)
{
    // Has to be worked out before m_items is overwritten, or the counts would always match.
    const bool sameShape = items.size() == m_items.size();
    m_items = items;
    if (!sameShape) {
        while (QLayoutItem *item = layout()->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (int i = 0; i < items.size(); ++i) {
            // Three items give item 0, separator 0, item 1, separator 1, item 2; a single item
            // gives no dot.
            if (i > 0) {
                auto *dot = new StatsDot(this);
                dot->setObjectName(QStringLiteral("script-stats-separator-%1").arg(i - 1));
                layout()->addWidget(dot);
            }
            auto *item = new QWidget(this);
            item->setObjectName(QStringLiteral("script-stats-item-%1").arg(i));
            auto *column = new QVBoxLayout(item);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            auto *label = new QLabel(item);
            label->setObjectName(QStringLiteral("script-stats-label-%1").arg(i));
            label->setProperty("secondary", true);
            auto *value = new QLabel(item);
            value->setObjectName(QStringLiteral("script-stats-value-%1").arg(i));
            QFont bold = value->font();
            bold.setWeight(QFont::Bold);
            value->setFont(bold);
            column->addWidget(label);
            column->addWidget(value);
            layout()->addWidget(item);
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *label = findChild<QLabel *>(QStringLiteral("script-stats-label-%1").arg(i));
        auto *value = findChild<QLabel *>(QStringLiteral("script-stats-value-%1").arg(i));
        label->setText(items[i].label);
        value->setText(items[i].value);
        // Only a value with a colour of its own keeps a palette; the others follow the theme.
        if (items[i].valueColor) {
            QPalette palette = value->palette();
            palette.setColor(QPalette::WindowText, *items[i].valueColor);
            value->setPalette(palette);
        } else {
            // A label kept from an earlier call may still carry that call's colour; the empty
            // palette clears it.
            value->setPalette(QPalette());
        }
    }
    updateGeometry();
}

ScriptStatsBox::ScriptStatsBox(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("script-stats-box"));
    // The selector is tied to the object name set above, so the border stays off the labels
    // inside, which are QFrames too.
    setStyleSheet(QStringLiteral("#script-stats-box { border: 1px solid palette(mid); border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    m_row = new ScriptStatsRow(this);
    layout->addWidget(m_row);
}
