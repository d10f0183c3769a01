/*
 * Shows a line of keyboard help that fades out by itself some time after it is enabled. The outer
 * widget spans the parent's width, less margins, and carries the opacity effect; the inner panel,
 * centred in it, paints the dark box and holds the text. Enabling restores full opacity and starts
 * a timer, whose callback starts the tween, and each tween step reaches the effect through
 * applyOpacity.
 */
#include "teleprompter/chrome/ui/PrompterKeyHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class HintPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Dark enough that the text reads over a script line as well as over the black page.
        painter.setBrush(QColor(0, 0, 0, 217));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};
} // namespace

PrompterKeyHint::PrompterKeyHint(FrameScheduler &frames, TimerScheduler &timers, QWidget *parent)
    : QWidget(parent), m_timers(timers), m_opacity(frames, 1, 180'000, QEasingCurve::Linear, [this] { applyOpacity(); })
{
    setObjectName(QStringLiteral("immersive-hint-opacity"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = new HintPanel(this);
    m_panel->setObjectName(QStringLiteral("immersive-hint-overlay"));
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(12, 6, 12, 6);
    m_text = new QLabel(m_panel);
    m_text->setAlignment(Qt::AlignCenter);
    QFont font = m_text->font();
    font.setPixelSize(13);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 179));
    m_text->setPalette(palette);
    layout->addWidget(m_text);
    // The widget owns this effect, and applyOpacity casts whatever effect is set to this type, so
    // no other kind may replace it.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    retranslate();
    m_panel->hide();
    applyOpacity();
}

// Enabling an already enabled hint does nothing, so repeated calls do not restart the countdown.
void PrompterKeyHint::setHintEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    m_timer.reset();
    m_panel->setVisible(enabled);
    if (!enabled)
        return;
    m_hidden = false;
    // An earlier fade may have left the opacity at 0, and the panel would then be visible yet
    // fully transparent.
    m_opacity.jumpTo(1);
    m_timer = m_timers.singleShot(hintDurationMs, [this] {
        if (!m_enabled)
            return;
        // Set as the fade begins, so isHintHidden() is already true while the text is still
        // fading.
        m_hidden = true;
        m_opacity.animateTo(0);
    });
}

void PrompterKeyHint::place(int parentWidth)
{
    // A parent 1000 px wide gives 952; one narrower than the two margins gives 0 instead of a
    // negative width.
    const int width = std::max(0, parentWidth - 2 * sideMargin);
    const int height = m_panel->sizeHint().height();
    setGeometry(sideMargin, topOffset, width, height);
    const int panelWidth = std::min(width, m_panel->sizeHint().width());
    m_panel->setGeometry((width - panelWidth) / 2, 0, panelWidth, height);
}

void PrompterKeyHint::applyOpacity()
{
    if (auto *effect = static_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
        effect->setOpacity(m_opacity.value());
}

void PrompterKeyHint::retranslate()
{
    m_text->setText(QCoreApplication::translate(
        "PrompterKeyHint", "Space  Pause   ←  Rewind   Esc  Exit   Move the pointer to the edge to show controls"));
    // The translated text changes the panel's preferred width, so it is centred again.
    if (parentWidget())
        place(parentWidget()->width());
}

void PrompterKeyHint::paintEvent(QPaintEvent *) {}

void PrompterKeyHint::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
