/*
 * Draws a modal dialog entirely from an OutputPickerState: each changed signal throws the content
 * away and builds it again. Clicks on rows go to the state, which answers with changed or with
 * closeRequested, and the latter accepts the dialog. Widgets therefore keep nothing of their own
 * between rebuilds. While the state is busy, the rows that change the output are disabled and the
 * user cannot dismiss the dialog.
 */
#include "output/ui/PrompterOutputPicker.h"

#include "core/MenuShortcuts.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/MaterialIcons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A row that answers a click anywhere on it.
class PickerRow : public QFrame
{
public:
    // The callback may be empty; a click then does nothing.
    explicit PickerRow(std::function<void()> onTap, QWidget *parent = nullptr)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the row, so a press can be called off by dragging out of it.
        // Labels pass their mouse events up to the row, whereas a check box in the row takes its
        // own clicks, so one click does not count twice.
        if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The weight is on Qt's numeric scale, where 400 is normal and 600 is demi-bold. Word wrap lets
// long translations grow downwards within the fixed content width.
QLabel *textLabel(const QString &text, int pointSize, int weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}
} // namespace

PrompterOutputPicker::PrompterOutputPicker(PrompterOutputPickerConfig config, QWidget *parent)
    : QDialog(parent), m_state(new OutputPickerState(std::move(config), this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("prompter-output-picker"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll);
    // Connected before loadOutputDisplays() is called, so that changes the load reports lead to a
    // rebuild. The rebuild() before it gives the dialog content while the displays are still
    // unknown.
    connect(m_state, &OutputPickerState::changed, this, &PrompterOutputPicker::rebuild);
    connect(m_state, &OutputPickerState::closeRequested, this, &QDialog::accept);
    rebuild();
    m_state->loadOutputDisplays();
}

void PrompterOutputPicker::reject()
{
    // Escape arrives here as well, so a running action keeps the dialog open. accept() and done()
    // are not held back: closeRequested uses the one, and the screen link uses the other to take
    // the picker down with its screen.
    if (!m_state->busy())
        QDialog::reject();
}

void PrompterOutputPicker::closeEvent(QCloseEvent *event)
{
    // Closing by the window frame follows the same rule as reject(); ignoring the event leaves the
    // dialog open.
    if (m_state->busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Appends a row to m_rows, so it may be called only while rebuild() is filling new content. The
// key becomes the row's object name and the stem of its parts: "prompter-output-close" gives
// "prompter-output-close-icon" and "prompter-output-close-title". An empty subtitle gets no label
// at all.
QWidget *PrompterOutputPicker::addRow(const QString &key, const QString &icon, const QString &title,
                                      const QString &subtitle, bool enabled, std::function<void()> onTap,
                                      QWidget *trailing, bool bold, const QString &accessibleState)
{
    auto *row = new PickerRow(std::move(onTap), m_content);
    row->setObjectName(key);
    row->setEnabled(enabled);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 8, 8, 8);
    auto *iconLabel = new QLabel(row);
    iconLabel->setObjectName(key + QStringLiteral("-icon"));
    // A pixmap does not follow the widget's enabled state as label text does, so the disabled
    // colour is chosen when it is drawn.
    iconLabel->setPixmap(materialIconPixmap(
        icon, palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText), 22));
    // The icon alone carries states such as a radio button's, so they are given in words for
    // assistive technology.
    if (!accessibleState.isEmpty())
        iconLabel->setAccessibleName(accessibleState);
    h->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = textLabel(title, 13, bold ? 600 : 400, row);
    titleLabel->setObjectName(key + QStringLiteral("-title"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        QLabel *sub = textLabel(subtitle, 11, 400, row);
        sub->setObjectName(key + QStringLiteral("-subtitle"));
        sub->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    // Callers create the trailing widget without a parent; the row adopts it here and deletes it
    // with itself.
    if (trailing) {
        trailing->setParent(row);
        h->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    m_rows->addWidget(row);
    return row;
}

void PrompterOutputPicker::rebuild()
{
    // Reads the state once from top to bottom. Anything that should alter the dialog has to change
    // the state and let it emit changed, because edits made to the widgets are lost at the next
    // rebuild.
    OutputPickerState &s = *m_state;
    const PrompterOutputPickerConfig &config = s.config();
    setWindowTitle(s.choosingDisplay() ? tr("Choose a display") : tr("Prompter output"));

    // Built apart from the scroll area and swapped in at the end, so the old content stays in
    // place until the new one is complete.
    m_content = new QWidget;
    m_content->setFixedWidth(contentWidth);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setSpacing(2);
    QLabel *heading = textLabel(windowTitle(), 16, 600, m_content);
    heading->setObjectName(QStringLiteral("prompter-output-title"));
    m_rows->addWidget(heading);

    const QString lastUsed = tr("Last used");
    // Gates the rows that open, move or close the output. The desktop and click-through rows below
    // pass true instead and stay usable during an action.
    const bool idle = !s.busy();
    addRow(QStringLiteral("prompter-output-floating"), QStringLiteral("picture_in_picture_alt"),
           tr("Free-floating window"), config.preferredMode == QLatin1String("floating") ? lastUsed : QString(), idle,
           [this] { m_state->runPickerAction(m_state->config().showFloating); });

    // Before a display is being chosen there is one row for external displays; afterwards a row
    // for each display takes its place.
    if (!s.choosingDisplay()) {
        QString subtitle;
        // No subtitle while loading, as the empty list does not yet mean that no display is
        // connected. After a failed load the list says nothing either, so the "No external display
        // detected" text is held back and the message further down reports the failure.
        if (!s.loading()) {
            if (s.displays().isEmpty() && !s.loadFailed())
                subtitle = tr("No external display detected");
            else if (config.preferredMode == QLatin1String("externalDisplay"))
                subtitle = lastUsed;
        }
        // The progress ring wins over the chevron while loading. The chevron needs at least two
        // displays: with one display the row has no trailing widget.
        QWidget *trailing = nullptr;
        if (s.loading()) {
            auto *ring = new CircularProgressIndicator;
            ring->setObjectName(QStringLiteral("prompter-output-external-progress"));
            ring->setFixedSize(18, 18);
            trailing = ring;
        } else if (s.displays().size() >= 2) {
            auto *chevron = new QLabel;
            chevron->setObjectName(QStringLiteral("prompter-output-external-chevron"));
            chevron->setPixmap(
                materialIconPixmap(QStringLiteral("chevron_right"), palette().color(QPalette::WindowText), 20));
            trailing = chevron;
        }
        // A loaded list with one display enables the row when the state is idle; an empty list, a
        // running or failed load, or a busy state disables it.
        const bool enabled = idle && !s.loading() && !s.loadFailed() && !s.displays().isEmpty();
        addRow(
            QStringLiteral("prompter-output-external"), QStringLiteral("desktop_windows"), tr("External display"),
            subtitle, enabled, [this] { m_state->chooseExternal(); }, trailing);
    } else {
        for (const PrompterOutputDisplay &display : s.displays()) {
            // Copied because display refers into the state's list, while the click handler runs
            // later. The id identifies the display to open, but "Last used" goes by name, so
            // displays that share a name share the note.
            const qint64 id = display.id;
            addRow(QStringLiteral("prompter-output-display-") + QString::number(id), QStringLiteral("monitor"),
                   display.name, display.name == config.preferredDisplayName ? lastUsed : QString(), idle,
                   [this, id] { m_state->runPickerAction([this, id] { return m_state->config().showExternal(id); }); });
        }
    }

    // Offered in both views, under the same idle rule as the rows above it.
    addRow(QStringLiteral("prompter-output-close"), QStringLiteral("close"), tr("Close output"), QString(), idle,
           [this] { m_state->runPickerAction(m_state->config().closeOutput); });

    auto *note = new QWidget(m_content);
    note->setObjectName(QStringLiteral("prompter-output-theme-note"));
    auto *noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(8, 4, 8, 4);
    auto *noteIcon = new QLabel(note);
    noteIcon->setPixmap(
        materialIconPixmap(QStringLiteral("dark_mode"), palette().color(QPalette::PlaceholderText), 16));
    noteLayout->addWidget(noteIcon, 0, Qt::AlignTop);
    noteLayout->addWidget(
        textLabel(tr("Prompter output uses a dark reading mode for on-camera legibility."), 12, 400, note), 1);
    m_rows->addWidget(note);

    m_rows->addWidget(divider(m_content));
    QLabel *desktopsHeader = textLabel(tr("Desktops & full-screen"), 13, 600, m_content);
    desktopsHeader->setObjectName(QStringLiteral("prompter-output-desktops-header"));
    m_rows->addWidget(desktopsHeader);
    // A local table rather than a static one, so tr() runs again on each rebuild.
    const struct {
        const char *key;
        PrompterDesktopsBehavior behavior;
        QString title;
        QString subtitle;
    } behaviours[] = {
        {"prompter-output-desktops-current", PrompterDesktopsBehavior::currentDesktop, tr("Only the current desktop"),
         tr("The floating window stays on the desktop where it was opened. This is the default.")},
        {"prompter-output-desktops-all", PrompterDesktopsBehavior::allDesktops, tr("All desktops"),
         tr("The floating window follows you when you switch between desktops.")},
        {"prompter-output-desktops-fullscreen", PrompterDesktopsBehavior::allDesktopsAboveFullScreen,
         tr("All desktops + above full-screen apps"),
         tr("The floating window also stays visible on top of full-screen apps.")},
    };
    for (const auto &b : behaviours) {
        // The selection comes from the state alone. A click only asks the state for another
        // behaviour, and the buttons move when it reports the change.
        const bool selected = s.desktopsBehavior() == b.behavior;
        // Copied out of the table, which is gone by the time the row is clicked.
        const PrompterDesktopsBehavior behavior = b.behavior;
        addRow(
            QLatin1String(b.key),
            selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), b.title,
            b.subtitle, true, [this, behavior] { m_state->setPickerDesktopsBehavior(behavior); }, nullptr, selected,
            selected ? tr("Selected") : tr("Not selected"));
    }

    m_rows->addWidget(divider(m_content));
    QLabel *passthroughHeader = textLabel(tr("Click-through"), 13, 600, m_content);
    passthroughHeader->setObjectName(QStringLiteral("prompter-output-passthrough-header"));
    m_rows->addWidget(passthroughHeader);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("prompter-output-body-passthrough-switch"));
    toggle->setChecked(s.clickThrough());
    // The switch and its row capture the value shown and both ask for its opposite. Built while
    // click-through is on, either one requests off, however the check box has flipped itself in
    // the meantime.
    const bool clickThrough = s.clickThrough();
    connect(toggle, &QCheckBox::clicked, this, [this, clickThrough] { m_state->setPickerClickThrough(!clickThrough); });
    addRow(
        QStringLiteral("prompter-output-body-passthrough"), QStringLiteral("touch_app"), tr("Click-through text body"),
        tr("Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and "
           "clickable"),
        true, [this, clickThrough] { m_state->setPickerClickThrough(!clickThrough); }, toggle);
    // Shown only while click-through is on, when the user needs to know how to get out of it.
    if (s.clickThrough()) {
        // The key the Window menu shows for click-through, named by the same formatter.
        const QString key = shortcutMenuLabel(*menuShortcut(MenuSlot::toggleOutputClickThrough));
        QLabel *hint = textLabel(
            tr("While on, the body cannot be dragged to re-anchor; press %1 to turn off, or use the main window")
                .arg(key),
            12, 400, m_content);
        hint->setObjectName(QStringLiteral("prompter-output-passthrough-hint"));
        m_rows->addWidget(hint);
    }

    if (s.loadFailed()) {
        auto *failed = new QWidget(m_content);
        failed->setObjectName(QStringLiteral("prompter-output-load-failed"));
        auto *h = new QHBoxLayout(failed);
        h->setContentsMargins(8, 4, 8, 4);
        h->addWidget(textLabel(tr("Couldn’t load displays"), 12, 400, failed), 1);
        auto *retry = new QPushButton(tr("Retry"), failed);
        retry->setObjectName(QStringLiteral("prompter-output-retry"));
        // A second load cannot be started from here while one is running, nor during an action.
        retry->setEnabled(!s.loading() && !s.busy());
        connect(retry, &QPushButton::clicked, this, [this] { m_state->loadOutputDisplays(); });
        h->addWidget(retry);
        m_rows->addWidget(failed);
    }
    if (s.changeFailed()) {
        QLabel *error = textLabel(tr("Couldn’t change prompter output"), 12, 400, m_content);
        error->setObjectName(QStringLiteral("prompter-output-change-failed"));
        QPalette p = error->palette();
        p.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
        error->setPalette(p);
        m_rows->addWidget(error);
    }
    if (s.busy()) {
        auto *progress = new QProgressBar(m_content);
        progress->setObjectName(QStringLiteral("prompter-output-action-progress"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a
        // percentage, since the action reports no progress.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_rows->addWidget(progress);
    }
    // The scroll area stretches its content to the viewport; this takes up the spare height so the
    // rows keep to the top.
    m_rows->addStretch(1);

    // takeWidget() hands over ownership, hence the delete; on the first build it returns null,
    // which delete accepts. Pointers into the old content are invalid from here on.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(m_content);
    // Horizontal scrolling is off, so the area must never be narrower than the content: 420 plus 4
    // gives 424.
    m_scroll->setMinimumWidth(contentWidth + 4);
    // Follows the content up to a height of 760 and scrolls beyond that: a content height of 500
    // gives 524, one of 900 gives 760.
    resize(contentWidth + 24, std::min(760, m_content->sizeHint().height() + 24));
}
