/*
 * Keeps the content column centred by recomputing the layout's side margins from the new width at
 * each resize.
 */
#include "app/ui/CenteredColumn.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

CenteredColumn::CenteredColumn(int maxWidth, int inset, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_inset(inset)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(inset, inset, inset, inset);
}

void CenteredColumn::resizeEvent(QResizeEvent *event)
{
    placeColumn(event->size().width());
    QWidget::resizeEvent(event);
}

void CenteredColumn::placeColumn(int width)
{
    const int side = std::max(m_inset, (width - m_maxWidth) / 2);
    // The right margin takes the odd pixel. With width 1000, maximum 601 and inset 16, side is
    // 199, the column 601 and the right margin 200. At width 500 both sides fall back to 16,
    // leaving 468.
    const QMargins margins(side, m_inset, width - side - std::min(m_maxWidth, width - 2 * side), m_inset);
    if (m_layout->contentsMargins() != margins)
        m_layout->setContentsMargins(margins);
}
