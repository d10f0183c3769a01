/*
 * Lays out and paints a gradient bar, and turns mouse input on it into hook calls. setState keeps
 * the full title and the floating flag, then arrange places the handle and indicator from the
 * right edge and fits the title into what remains; a resize runs arrange again. A left press in
 * floating mode starts a gesture, moves past the drag threshold become pan deltas, and a release
 * ends it. Hooks may be empty, as each is tested before its call.
 */
#include "output/ui/OutputTopBar.h"

#include "core/ui/MaterialIcons.h"
#include "output/ui/OutputTexts.h"
#include "output/ui/OutputWindowHandles.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QMargins kInsets(20, 12, 20, 28);
}

OutputTopBar::OutputTopBar(OutputTopBarHooks hooks, QWidget *parent) : QWidget(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("output-drag-gesture"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_gesture = this;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("output-title-drag-gesture"));
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 14px; background: transparent;"));
    // Presses over the title fall through to the bar, so they can start a drag too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_passthrough = new QLabel(this);
    m_passthrough->setObjectName(QStringLiteral("output-status-indicators"));
    m_passthrough->setPixmap(
        materialIconPixmap(QStringLiteral("mouse"), PrompterChromeTheme().mutedForegroundColor, 16));
    m_passthrough->setFixedSize(16, 16);
    m_passthrough->hide();
    m_handle = new OutputDragHandle(
        [this](const QPointF &offset) {
            if (m_hooks.moveBy)
                m_hooks.moveBy(offset);
        },
        this);
    m_handle->hide();
    retranslate();
}

void OutputTopBar::setState(const QString &title, bool bodyPassthrough, bool floating)
{
    m_floating = floating;
    // arrange may cut the label's own text short, so the full title is kept apart for the next,
    // possibly wider, layout.
    m_title->setProperty("fullTitle", title);
    const QFontMetrics metrics(m_title->font());
    m_title->setText(title);
    m_passthrough->setVisible(bodyPassthrough);
    m_handle->setVisible(floating);
    setCursor(floating ? Qt::SizeAllCursor : Qt::ArrowCursor);
    arrange();
}

void OutputTopBar::retranslate()
{
    m_passthrough->setToolTip(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Click-through enabled")));
}

int OutputTopBar::heightForWidth(int width) const
{
    const QFontMetrics metrics(m_title->font());
    // The 80 equals what arrange takes when both items show: 40 for the handle, 16 for the
    // indicator and two gaps of 12. A width of 400 leaves 280.
    const int room = std::max(1, width - kInsets.left() - kInsets.right() - 80);
    const QRect text = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, m_title->text());
    const int lines = std::clamp(text.height() / std::max(1, metrics.lineSpacing()), 1, 2);
    return kInsets.top() + std::max(40, lines * metrics.lineSpacing()) + kInsets.bottom();
}

void OutputTopBar::arrange()
{
    const int rowHeight = height() - kInsets.top() - kInsets.bottom();
    int right = width() - kInsets.right();
    // isVisibleTo asks whether the item would show along with the bar, so the layout is right even
    // before the bar itself is visible.
    if (m_handle->isVisibleTo(this)) {
        right -= m_handle->width();
        m_handle->move(right, kInsets.top() + (rowHeight - m_handle->height()) / 2);
    }
    if (m_passthrough->isVisibleTo(this)) {
        right -= 12 + m_passthrough->width();
        m_passthrough->move(right, kInsets.top() + (rowHeight - m_passthrough->height()) / 2);
        right -= 12;
    }
    const QFontMetrics metrics(m_title->font());
    const int room = std::max(0, right - kInsets.left());
    // At most two lines, the second ending in an ellipsis when it does not fit.
    const QString full = m_title->property("fullTitle").toString();
    QString shown = full;
    const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(1, room), 10000), Qt::TextWordWrap, full);
    if (needed.height() > 2 * metrics.lineSpacing()) {
        // Cuts a sixteenth at a time, so 160 characters lose 10 in the first pass, and single
        // characters once fewer than 32 are left. It stops at one character even if that still
        // does not fit.
        while (shown.size() > 1 && metrics.boundingRect(QRect(0, 0, std::max(1, room), 10000), Qt::TextWordWrap,
                                                        shown + QStringLiteral("…"))
                                           .height() > 2 * metrics.lineSpacing())
            shown.chop(std::max<qsizetype>(1, shown.size() / 16));
        shown += QStringLiteral("…");
    }
    m_title->setText(shown);
    m_title->setGeometry(kInsets.left(), kInsets.top(), room, rowHeight);
}

void OutputTopBar::resizeEvent(QResizeEvent *event)
{
    arrange();
    QWidget::resizeEvent(event);
}

void OutputTopBar::paintEvent(QPaintEvent *)
{
    const PrompterChromeTheme chrome;
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, chrome.bottomFadeGradient.value(0));
    gradient.setColorAt(1, chrome.bottomFadeGradient.value(1));
    painter.fillRect(rect(), gradient);
}

void OutputTopBar::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the press hands it on to the parent widget. m_pressed stays unset, so moves and
    // releases that follow go to the base class.
    if (!m_floating || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_panning = false;
    m_pressPosition = m_lastPosition = event->position();
    if (m_hooks.prepareDrag)
        m_hooks.prepareDrag();
    if (m_hooks.startWindowDrag)
        m_hooks.startWindowDrag();
}

void OutputTopBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    if (!m_panning) {
        // m_lastPosition stays at the press point until the threshold is passed, so the first
        // delta covers the whole travel: with a threshold of 10, a press at x 100 and a move to
        // 112 pans by 12.
        if ((event->position() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        m_panning = true;
        if (m_hooks.prepareDrag)
            m_hooks.prepareDrag();
    }
    const QPointF delta = event->position() - m_lastPosition;
    m_lastPosition = event->position();
    if (m_hooks.panBy)
        m_hooks.panBy(delta);
}

void OutputTopBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_panning = false;
    if (m_hooks.dragEnded)
        m_hooks.dragEnded();
}

void OutputTopBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
