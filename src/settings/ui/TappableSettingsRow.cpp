/*
 * Turns a left click, Return, Enter or Space into clicked() while the row is tappable, and leaves
 * other input to QFrame.
 */
#include "settings/ui/TappableSettingsRow.h"

#include <QKeyEvent>
#include <QMouseEvent>

TappableSettingsRow::TappableSettingsRow(QWidget *parent) : QFrame(parent)
{
    setMinimumHeight(56);
}

void TappableSettingsRow::setTappable(bool tappable)
{
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
}

void TappableSettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even with the pointer elsewhere, so
    // dragging off the row before letting go cancels the click.
    if (m_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void TappableSettingsRow::keyPressEvent(QKeyEvent *event)
{
    if (m_tappable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
