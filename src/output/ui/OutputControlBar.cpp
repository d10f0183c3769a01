/*
 * Builds the translucent bottom bar and lays out its items by hand, without a Qt layout. Clicks
 * leave as command names through one callback, and new values come in through setState, which
 * updates icons, actions and texts before it places the items. That order matters because
 * placement reads the current size of each item. The same widgets serve two arrangements, a
 * scrolling row and a wrapped block, and change parent when the bar switches between them. The
 * reported height and the wrapped placement come from one shared calculation, so they agree.
 */
#include "output/ui/OutputControlBar.h"

#include "output/ui/OutputControlButton.h"
#include "output/ui/OutputStatusChip.h"
#include "output/ui/OutputTexts.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {
constexpr int kRowHeight = 48;

// The button starts disabled and stays so until setAction gives it something to run.
OutputControlButton *makeButton(const char *key, const QString &icon, QWidget *parent)
{
    auto *button = new OutputControlButton(parent);
    button->setObjectName(QString::fromLatin1(key));
    button->setIconName(icon);
    return button;
}

QWidget *makeGroup(const char *key, QWidget *parent)
{
    auto *group = new QWidget(parent);
    group->setObjectName(QString::fromLatin1(key));
    return group;
}

// Lays widgets left to right with the gaps before each (gaps[0] unused), vertically centred in
// a row of kRowHeight; returns the width.
int placeInRow(const QList<QWidget *> &items, const QList<int> &gaps, QWidget *into, int x0 = 0)
{
    int x = x0;
    for (int i = 0; i < items.size(); ++i) {
        // A missing gap counts as 8, so an empty list spaces items evenly: widths 48, 48 and 44
        // return 48 + 8 + 48 + 8 + 44 = 156.
        if (i > 0)
            x += gaps.value(i, 8);
        QWidget *w = items[i];
        // setParent hides a widget, which is why show() follows below. Testing the parent first
        // avoids hiding and showing the items again on every update.
        if (w->parentWidget() != into)
            w->setParent(into);
        const QSize size = w->size();
        w->move(x, (kRowHeight - size.height()) / 2);
        w->show();
        x += size.width();
    }
    return x - x0;
}
} // namespace

// The command must hold a callable, since the button actions call it without testing it.
OutputControlBar::OutputControlBar(std::function<void(const QString &)> command, QWidget *parent)
    : QWidget(parent), m_command(std::move(command))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_rowScroll = new QScrollArea(this);
    m_rowScroll->setObjectName(QStringLiteral("output-control-row-scroll"));
    m_rowScroll->setFrameShape(QFrame::NoFrame);
    m_rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row has to keep the size that arrange gives it. Fitted to the viewport it could not be
    // wider than what is shown, and there would be nothing to scroll.
    m_rowScroll->setWidgetResizable(false);
    m_rowScroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_rowScroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget moves it into the scroll area, which then owns it.
    m_row = makeGroup("output-control-row", nullptr);
    m_rowScroll->setWidget(m_row);
    m_primary = makeGroup("output-primary-actions", m_row);
    m_secondary = makeGroup("output-secondary-actions", m_row);
    m_danger = makeGroup("output-danger-actions", m_row);
    m_wrap = makeGroup("output-control-wrap", this);

    m_chip = new OutputStatusChip(this);
    m_play = makeButton("output-play-pause", QStringLiteral("play_arrow"), this);
    m_play->setEmphasized(true);
    m_play->setAction([this] { m_command(QStringLiteral("playPause")); });
    m_rewind = makeButton("output-rewind", QStringLiteral("replay_10"), this);
    m_rewind->setAction([this] { m_command(QStringLiteral("rewind")); });
    // The two font buttons get no action here: theirs depends on the font size, so setState sets
    // it.
    m_smaller = makeButton("output-font-down", QStringLiteral("text_decrease"), this);
    m_fontSize = new QLabel(this);
    m_fontSize->setObjectName(QStringLiteral("output-font-size-value"));
    m_fontSize->setFixedSize(44, 48);
    m_fontSize->setAlignment(Qt::AlignCenter);
    m_fontSize->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,179); font-size: 13px; font-weight: 600; background: transparent;"));
    m_larger = makeButton("output-font-up", QStringLiteral("text_increase"), this);
    m_mirror = makeButton("output-mirror", QStringLiteral("flip"), this);
    m_mirror->setAction([this] { m_command(QStringLiteral("mirrorToggle")); });
    m_switch = makeButton("output-switch-output", QStringLiteral("swap_horiz"), this);
    m_switch->setAction([this] { m_command(QStringLiteral("showOutputPicker")); });
    m_reset = makeButton("output-reset-position", QStringLiteral("center_focus_strong"), this);
    m_reset->setAction([this] { m_command(QStringLiteral("resetFloatingPosition")); });
    m_separator = new QWidget(this);
    m_separator->setObjectName(QStringLiteral("output-close-separator"));
    m_separator->setFixedSize(1, 24);
    m_separator->setStyleSheet(QStringLiteral("background: rgba(255,255,255,63);"));
    m_close = makeButton("output-close", QStringLiteral("close"), this);
    m_close->setDestructive(true);
    m_close->setAction([this] { m_command(QStringLiteral("closeOutput")); });
    // Has to come last, as it touches the widgets made above. It fills in the texts and the font
    // actions and places the items for the first time. The argument is m_state itself, so nothing
    // counts as changed and updateGeometry is not called.
    setState(m_state);
}

// The side insets decide when the single row appears: they take 32, or 68 when floating, so 640 of
// room needs a bar 672 or 708 wide.
QMargins OutputControlBar::insets() const
{
    return QMargins(16, 28, m_state.floating ? 52 : 16, 12);
}

void OutputControlBar::setState(const OutputControlBarState &state)
{
    // Compared before m_state is overwritten. Floating changes the insets and the set of items,
    // and the other two change the chip's text, so each can alter what heightForWidth returns.
    const bool layoutChanged = state.floating != m_state.floating || state.listening != m_state.listening ||
                               state.speechLanguage != m_state.speechLanguage;
    m_state = state;
    m_play->setIconName(state.listening ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    // An empty function disables the button. At 16 or below the text cannot be made smaller from
    // here, at 72 or above not larger, and in between both buttons work.
    m_smaller->setAction(state.fontSize > 16
                             ? std::function<void()>([this] { m_command(QStringLiteral("fontDecrease")); })
                             : std::function<void()>());
    m_larger->setAction(state.fontSize < 72
                            ? std::function<void()>([this] { m_command(QStringLiteral("fontIncrease")); })
                            : std::function<void()>());
    // lround rounds halves away from zero, so 32.5 shows as 33 pt.
    m_fontSize->setText(QString::number(std::lround(state.fontSize)) + QStringLiteral(" pt"));
    switch (state.mirror) {
    case TextMirrorMode::off:
        m_mirror->setIconName(QStringLiteral("flip"));
        break;
    case TextMirrorMode::horizontal:
        m_mirror->setIconName(QStringLiteral("swap_horiz"));
        break;
    case TextMirrorMode::vertical:
        m_mirror->setIconName(QStringLiteral("swap_vert"));
        break;
    }
    const bool mirrored = state.mirror != TextMirrorMode::off;
    m_mirror->setEmphasized(mirrored);
    // A plain bool always fills the optional, so the button stays checkable and reports mirroring
    // off as unchecked. It is set on every state because a click toggles a checkable button by
    // itself.
    m_mirror->setSelected(mirrored);
    m_reset->setVisible(state.floating);
    retranslate();
    if (layoutChanged)
        updateGeometry();
    arrange();
}

// Reads m_state, so the new state must be stored before this runs. QT_TRANSLATE_NOOP only marks a
// literal for extraction; the text to show is fetched through outputText on each call. Callers run
// arrange afterwards, because the chip's text may take another width.
void OutputControlBar::retranslate()
{
    m_chip->setStatus(m_state.listening, m_state.listening
                                             ? outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Listening"))
                                             : outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Recognition: ")) +
                                                   outputSpeechLanguageLabel(this, m_state.speechLanguage));
    m_play->setLabel(m_state.listening ? outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Pause"))
                                       : outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Play")));
    m_rewind->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Rewind")));
    m_smaller->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Smaller text")));
    // Only the accessible name is translated here; the visible number is written by setState.
    m_fontSize->setAccessibleName(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Font size: ")) +
                                  QString::number(std::lround(m_state.fontSize)) + QStringLiteral(" pt"));
    m_larger->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Larger text")));
    m_mirror->setLabel(outputMirrorModeLabel(this, m_state.mirror));
    m_switch->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Switch output destination")));
    m_reset->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Reset floating window position")));
    m_close->setLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Close output")));
}

QList<QWidget *> OutputControlBar::rowOrder() const
{
    return {m_chip,   m_play,   m_rewind, m_smaller,   m_fontSize, m_larger,
            m_mirror, m_switch, m_reset,  m_separator, m_close};
}

// Switch output stands right after play here, while in the single row it follows mirror. m_danger
// stands for the separator and the close button together, so a line break cannot part them.
QList<QWidget *> OutputControlBar::wrapOrder() const
{
    QList<QWidget *> items{m_chip, m_play, m_switch};
    if (m_state.floating)
        items.append(m_reset);
    items << m_rewind << m_smaller << m_fontSize << m_larger << m_mirror << m_danger;
    return items;
}

// With placed null this only measures, so heightForWidth can call it without moving a widget.
// arrange passes a list and gets rectangles relative to the wrap container. Two runs 48 high give
// 48 + 4 + 48 = 100.
int OutputControlBar::wrapHeight(int room, QList<Placed> *placed) const
{
    // Runs of items 8 apart, 4 between runs, each run centred and its items centred in it.
    QList<QList<QWidget *>> runs(1);
    int x = 0;
    for (QWidget *w : wrapOrder()) {
        // The close group counts as 57 by 48 from constants, so measuring does not depend on
        // arrange having resized it.
        const int width = w == m_danger ? 1 + 8 + 48 : w->width();
        // The first item of a run is taken whatever its width, so no run is empty and an item
        // wider than the room gets a run to itself. After widths 48, 48, 44, 48 and 48, x is 268;
        // in a room of 300 the close group would reach 268 + 8 + 57 = 333, so it starts the next
        // run.
        if (!runs.last().isEmpty() && x + 8 + width > room) {
            runs.append(QList<QWidget *>());
            x = 0;
        }
        x += (runs.last().isEmpty() ? 0 : 8) + width;
        runs.last().append(w);
    }
    int y = 0;
    for (const QList<QWidget *> &run : runs) {
        int runWidth = 0, runHeight = 0;
        for (QWidget *w : run) {
            runWidth += (w == m_danger ? 57 : w->width()) + (runWidth ? 8 : 0);
            runHeight = std::max(runHeight, w == m_danger ? 48 : w->height());
        }
        // A run 57 wide in a room of 300 starts at 121. One wider than the room starts at 0
        // instead of left of the container.
        int left = std::max(0, (room - runWidth) / 2);
        for (QWidget *w : run) {
            const QSize size = w == m_danger ? QSize(57, 48) : w->size();
            if (placed)
                placed->append({w, QRect(QPoint(left, y + (runHeight - size.height()) / 2), size)});
            left += size.width() + 8;
        }
        y += runHeight + 4;
    }
    // Takes back the gap that was added after the last run.
    return y - 4;
}

// At a width of 700 a bar that is not floating has 668 of room and returns 28 + 48 + 12 = 88. A
// floating one has 632 and wraps, so its height depends on the runs.
int OutputControlBar::heightForWidth(int width) const
{
    const QMargins m = insets();
    const int room = width - m.left() - m.right();
    const int content = room >= singleRowMinimum ? kRowHeight : wrapHeight(room, nullptr);
    return m.top() + content + m.bottom();
}

// Moves the shared widgets into the containers of the arrangement that fits, then shows that one
// and hides the other. It can be repeated at any time, since it works only from m_state, the bar's
// width and the items' sizes.
void OutputControlBar::arrange()
{
    const QMargins m = insets();
    const int room = std::max(0, width() - m.left() - m.right());
    m_singleRow = room >= singleRowMinimum;
    // The close group: the separator, a gap of 8 and the close button.
    if (m_separator->parentWidget() != m_danger)
        m_separator->setParent(m_danger);
    m_separator->move(0, (kRowHeight - 24) / 2);
    m_separator->show();
    if (m_close->parentWidget() != m_danger)
        m_close->setParent(m_danger);
    // 9 is the separator's 1 plus the gap of 8. Together with the button's 48 it makes the 57
    // below, which must match the width wrapHeight assumes.
    m_close->move(9, 0);
    m_close->show();
    m_danger->resize(57, kRowHeight);
    if (m_singleRow) {
        m_wrap->hide();
        QList<QWidget *> secondary{m_rewind, m_smaller, m_fontSize, m_larger, m_mirror, m_switch};
        if (m_state.floating)
            secondary.append(m_reset);
        else
            m_reset->hide();
        // The inner groups are sized before the outer row is placed, because placeInRow reads
        // their widths. Without the reset button the second group is 5 x 48 + 44 + 5 x 8 = 324
        // wide.
        m_primary->resize(placeInRow({m_play}, {}, m_primary), kRowHeight);
        m_secondary->resize(placeInRow(secondary, {}, m_secondary), kRowHeight);
        const int width = placeInRow({m_chip, m_primary, m_secondary, m_danger}, {0, 12, 12, 12}, m_row);
        m_row->resize(width, kRowHeight);
        // Centred when it fits.
        const int shown = std::min(width, room);
        m_rowScroll->setGeometry(m.left() + (room - shown) / 2, m.top(), shown, kRowHeight);
        m_rowScroll->show();
        // Too wide: it starts from its end (again only when its size changed, not on every update).
        const QSize rowLayout(width, room);
        // m_rowLayout starts as an invalid size, so the first single row counts as changed. The
        // scroll maximum depends on the geometry, so it is read after that is set.
        if (rowLayout != m_rowLayout) {
            m_rowLayout = rowLayout;
            m_rowScroll->horizontalScrollBar()->setValue(m_rowScroll->horizontalScrollBar()->maximum());
        }
    } else {
        m_rowScroll->hide();
        QList<Placed> placed;
        const int height = wrapHeight(room, &placed);
        // wrapOrder leaves the reset button out when not floating, so the loop below would not
        // touch it and it has to be hidden here.
        if (!m_state.floating)
            m_reset->hide();
        for (const Placed &p : placed) {
            if (p.widget->parentWidget() != m_wrap)
                p.widget->setParent(m_wrap);
            p.widget->setGeometry(p.rect);
            p.widget->show();
        }
        m_wrap->setGeometry(m.left(), m.top(), room, height);
        m_wrap->show();
    }
}

void OutputControlBar::resizeEvent(QResizeEvent *event)
{
    arrange();
    QWidget::resizeEvent(event);
}

void OutputControlBar::paintEvent(QPaintEvent *)
{
    const PrompterChromeTheme chrome;
    QPainter painter(this);
    // The gradient runs from the bottom edge up, so entry 0 colours the bottom and entry 1 the
    // top.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, chrome.bottomFadeGradient.value(0));
    gradient.setColorAt(1, chrome.bottomFadeGradient.value(1));
    painter.fillRect(rect(), gradient);
}

void OutputControlBar::changeEvent(QEvent *event)
{
    // New texts can change the chip's width, so the items are placed again.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        arrange();
    }
    QWidget::changeEvent(event);
}
