#include "core/ui/CancelFirstFocus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int ringGap = 1;
constexpr int ringWidth = 2;
constexpr int ringOutset = ringGap + ringWidth;
} // namespace

CancelFirstFocus *CancelFirstFocus::install(QDialog *dialog, QPushButton *cancel)
{
    return new CancelFirstFocus(dialog, cancel);
}

CancelFirstFocus::CancelFirstFocus(QDialog *dialog, QPushButton *cancel)
    : QWidget(dialog), m_dialog(dialog), m_cancel(cancel)
{
    setObjectName(QStringLiteral("cancel-first-focus-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Every button answers Enter while it has the focus; without a focused button, Cancel does.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }
    cancel->setDefault(true);
    // Set while the dialog is hidden: the focus it starts with once shown.
    cancel->setFocus(Qt::OtherFocusReason);
    dialog->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { placeLater(); });
}

bool CancelFirstFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog) {
        switch (event->type()) {
        case QEvent::Show:
            // However the window system hands out the focus, the question starts on Cancel.
            if (m_cancel && m_cancel->isEnabled())
                m_cancel->setFocus(Qt::OtherFocusReason);
            placeLater();
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            placeLater();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CancelFirstFocus::placeLater()
{
    // After the layout has moved the buttons.
    if (m_placePending)
        return;
    m_placePending = true;
    QTimer::singleShot(0, this, [this] {
        m_placePending = false;
        place();
    });
}

void CancelFirstFocus::place()
{
    // The dialog's own focus widget: a window that is not active (no window manager) still has one.
    auto *button = qobject_cast<QPushButton *>(m_dialog->focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled() || !m_dialog->isVisible()) {
        m_ringed = nullptr;
        hide();
        return;
    }
    m_ringed = button;
    const QRect around(button->mapTo(m_dialog, QPoint(0, 0)), button->size());
    setGeometry(around.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset));
    show();
    raise();
    update();
}

void CancelFirstFocus::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), ringWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = ringWidth / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
    const qreal radius = qMin(ring.height() / 2, 8.0);
    painter.drawRoundedRect(ring, radius, radius);
}
