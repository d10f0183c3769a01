/*
 * Builds the marks that lie over the script and keeps them in step with the prompter's state. The
 * constructor creates them as children of the body, show() sets their visibility and content,
 * place() positions them for a given width, and raise() restacks them. show() and place() each
 * receive the visibility of the controls, so callers must pass both the same value for the badge
 * to sit where the bars leave room.
 */
#include "teleprompter/chrome/ui/PrompterStatusMarks.h"

#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/MirrorModeLabel.h"
#include "teleprompter/chrome/ui/ListeningDot.h"
#include "teleprompter/chrome/ui/PrompterBars.h"
#include "teleprompter/chrome/ui/PrompterKeyHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// A widget painting a rounded fill behind its children.
class RoundedBox : public QWidget
{
public:
    RoundedBox(const QColor &fill, double radius, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    double m_radius;
};

// Edits a copy of the widget's palette, so its other colours stay; QLabel draws its text with the
// WindowText role.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

PrompterStatusMarks::PrompterStatusMarks(QWidget *body, const QFont &font, FrameScheduler &frames,
                                         TimerScheduler &timers)
{
    m_topPill = new RoundedBox(QColor(0, 0, 0, 138), 20, body);
    m_topPill->setObjectName(QStringLiteral("prompter-top-pill"));
    // Lets pointer events pass through to what lies beneath the pill.
    m_topPill->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The font is used here just for measuring: a line height of 24 gives a pill 40 px tall.
    m_topPill->setFixedSize(32, 16 + QFontMetrics(font).height());
    m_dot = new ListeningDot(frames, body);
    m_dot->setObjectName(QStringLiteral("prompter-listening-dot"));
    m_keyHint = new PrompterKeyHint(frames, timers, body);

    m_mirrorBadge = new RoundedBox(QColor(255, 193, 7, 204), 4, body);
    m_mirrorBadge->setObjectName(QStringLiteral("prompter-mirror-badge"));
    m_mirrorBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *badgeRow = new QHBoxLayout(m_mirrorBadge);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->setSpacing(4);
    m_mirrorIcon = new QLabel(m_mirrorBadge);
    m_mirrorText = new QLabel(m_mirrorBadge);
    QFont badgeFont = m_mirrorText->font();
    badgeFont.setPointSize(10);
    badgeFont.setBold(true);
    m_mirrorText->setFont(badgeFont);
    setTextColor(m_mirrorText, Qt::black);
    badgeRow->addWidget(m_mirrorIcon);
    badgeRow->addWidget(m_mirrorText);
    m_mirrorBadge->hide();
}

void PrompterStatusMarks::show(const PrompterStatusMarksState &state)
{
    m_topPill->setVisible(!state.controlsVisible);
    m_dot->setVisible(!state.controlsVisible);
    m_dot->setListening(state.listening);
    m_keyHint->setHintEnabled(state.keyHintEnabled);
    m_mirrorBadge->setVisible(state.mirror != TextMirrorMode::off);
    // Icon and text are refreshed just while a mirror mode is on; when it is off the badge is
    // hidden and keeps its old content.
    if (state.mirror != TextMirrorMode::off) {
        m_mirrorIcon->setPixmap(
            materialIconPixmap(mirrorModeIcon(state.mirror), Qt::black, 14, m_mirrorBadge->devicePixelRatioF()));
        m_mirrorText->setText(mirrorModeLabel(state.mirror));
        // No layout manages the badge within the body, so it has to be resized by hand to fit the
        // new label.
        m_mirrorBadge->adjustSize();
    }
}

void PrompterStatusMarks::place(int width, bool controlsVisible)
{
    m_topPill->move((width - m_topPill->width()) / 2, 50);
    // The glow margin is taken off both coordinates so that the dot itself, not its glow, ends 16
    // px from the right and top edges.
    m_dot->move(width - 16 - ListeningDot::diameter - ListeningDot::glowMargin, 16 - ListeningDot::glowMargin);
    m_keyHint->place(width);
    m_mirrorBadge->adjustSize();
    // While the controls show, the badge moves down to clear the top bar.
    m_mirrorBadge->move(16, controlsVisible ? 128 : 16);
}

// Each call lifts its widget above its siblings, so the last one raised, the badge, ends up on
// top.
void PrompterStatusMarks::raise()
{
    m_topPill->raise();
    m_dot->raise();
    m_keyHint->raise();
    m_mirrorBadge->raise();
}
