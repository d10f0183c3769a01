/*
 * Lays out a sidebar of section entries beside one long scrolling column that holds the sections'
 * blocks. Selection works both ways: clicking an entry animates the scroll bar to its block, and
 * scrolling by hand selects the section that has reached the top. m_sidebarScrolling holds back
 * the second direction while an animation runs, and m_generation marks which animation is the
 * current one. The per-section arrays are indexed by the enum value and filled in the constructor
 * before anything reads them.
 */
#include "settings/ui/SettingsWindowView.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageArea.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SettingsWindowView::SettingsWindowView(SectionBuilder builder, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"SettingsWindowView"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(u"desktop-settings-categories"_s);
    sidebar->setFixedWidth(sidebarWidth);
    auto *nav = new QVBoxLayout(sidebar);
    nav->setContentsMargins(10, 10, 10, 10);
    nav->setSpacing(2);
    for (SettingsSection section : allSettingsSections) {
        // Lines before these three split the sidebar into groups of two, four, one and one
        // entries.
        if (section == SettingsSection::typography || section == SettingsSection::sync ||
            section == SettingsSection::about) {
            auto *line = new QFrame(sidebar);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            nav->addWidget(line);
        }
        auto *entry = new QToolButton(sidebar);
        entry->setObjectName(u"desktop-settings-nav-"_s + settingsSectionName(section));
        entry->setCheckable(true);
        // Bold when selected through the theme's style sheet: a font set here would be replaced by
        // the one the widget had when the style sheet was last applied.
        entry->setProperty("settingsNavEntry", true);
        entry->setAutoRaise(true);
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setThemedIcon(entry, settingsSectionIcon(section));
        connect(entry, &QToolButton::clicked, this, [this, section] { navigateTo(section); });
        m_entries[int(section)] = entry;
        nav->addWidget(entry);
    }
    nav->addStretch();
    row->addWidget(sidebar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    row->addWidget(divider);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"desktop-settings-scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Made before the blocks because the builder receives it for each section. It takes the scroll
    // area and is itself what goes into the window's row further down.
    m_messenger = new MessageArea(m_scroll, this);
    m_messenger->setObjectName(u"desktop-settings-messenger"_s);
    auto *outer = new QWidget;
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget(outer);
    column->setObjectName(u"desktop-settings-content"_s);
    column->setMaximumWidth(contentMaxWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    for (SettingsSection section : allSettingsSections) {
        auto *block = new QWidget(column);
        block->setObjectName(u"desktop-settings-section-"_s + settingsSectionName(section));
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(0);
        // The separator is part of the block, so a block's top lies 28 + 1 + 28 = 57 pixels above
        // its title. navigateTo() scrolls to that top, which leaves the same gap above the title.
        // The first section has nothing to be separated from.
        if (section != SettingsSection::account) {
            blockLayout->addSpacing(28);
            auto *line = new QFrame(block);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setFixedHeight(1);
            blockLayout->addWidget(line);
            blockLayout->addSpacing(28);
        }
        auto *title = new QLabel(block);
        title->setObjectName(u"desktop-settings-title-"_s + settingsSectionName(section));
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        blockLayout->addWidget(title);
        blockLayout->addSpacing(20);
        // The builder runs once per section, here in the constructor, and its widgets are placed
        // in the order returned. With no builder the blocks hold just their titles.
        if (builder)
            for (QWidget *rowWidget : builder(section, block, m_messenger))
                blockLayout->addWidget(rowWidget);
        m_blocks[int(section)] = block;
        m_titles[int(section)] = title;
        columnLayout->addWidget(block);
    }
    columnLayout->addStretch();
    outerRow->addStretch(0);
    outerRow->addWidget(column, 1, Qt::AlignTop);
    outerRow->addStretch(0);
    m_scroll->setWidget(outer);
    row->addWidget(m_messenger, 1);

    // The animation moves this same scroll bar. Without the flag, jumping from the first section
    // to the last would select the ones passed on the way.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_sidebarScrolling)
            trackVisibleSettingsSection();
    });
    // The content grew or shrank (a block changed its rows, the window was resized): look again
    // once the new layout is in place.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_sidebarScrolling)
                trackVisibleSettingsSection();
        });
    });
    m_animation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_animation->setDuration(navigationMs);
    // The curve starts fast and slows down towards the target.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    m_animation->setEasingCurve(curve);
    // Entries and titles were made without text, so this fills them and needs both loops to have
    // run.
    retranslate();
    setSelected(SettingsSection::account);
}

// Updates the entries first and emits last, and only on a real change, so a listener sees a
// consistent sidebar and no repeats.
void SettingsWindowView::setSelected(SettingsSection section)
{
    const bool changed = m_selected != section;
    m_selected = section;
    for (SettingsSection each : allSettingsSections) {
        // Done even when the selection stays the same: the entries are checkable, so clicking the
        // selected one has just unchecked it and this checks it again.
        m_entries[int(each)]->setChecked(each == section);
    }
    if (changed)
        emit selectedSectionChanged(section);
}

// Selects at once, so the sidebar responds even if the content fits the window and there is
// nothing to scroll.
void SettingsWindowView::navigateTo(SettingsSection section)
{
    setSelected(section);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    QWidget *target = m_blocks[int(section)];
    if (!target || bar->maximum() <= 0)
        return;
    // Set before the animation starts, since its first step may already change the scroll bar. The
    // new generation outdates the handler of an animation still under way.
    m_sidebarScrolling = true;
    const int generation = ++m_generation;
    // Measured against the scrolled widget, so the result doesn't depend on the current scroll
    // position.
    const int top = target->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    m_animation->stop();
    // The animation object is reused, so without this each navigation would add one more finished
    // handler.
    disconnect(m_animation, &QPropertyAnimation::finished, this, nullptr);
    m_animation->setStartValue(bar->value());
    // A block near the end may lie below the furthest scroll position: a top of 1800 with a
    // maximum of 1500 scrolls to 1500.
    m_animation->setEndValue(qBound(0, top, bar->maximum()));
    connect(m_animation, &QPropertyAnimation::finished, this, [this, generation] {
        if (!isVisible() || generation != m_generation)
            return;
        // The flag is cleared before the call, and the closing pass then selects by where the
        // scroll really ended.
        m_sidebarScrolling = false;
        trackVisibleSettingsSection();
    });
    m_animation->start();
}

// Stopping an animation midway doesn't emit finished, so the flag is cleared here by hand. The
// explicit selection is needed as well: the bar may already be at 0 and emit nothing, and tracking
// is skipped while the view is hidden.
void SettingsWindowView::startAtTop()
{
    m_animation->stop();
    ++m_generation;
    m_sidebarScrolling = false;
    m_scroll->verticalScrollBar()->setValue(0);
    setSelected(SettingsSection::account);
}

// Blocks lie in enum order, so the last one whose top is at or above the threshold line wins. With
// tops at -900, -200 and 400 relative to the viewport and a threshold below 400, the second is
// chosen. Without a scroll range the selection stays as it was, which keeps a clicked entry
// selected.
void SettingsWindowView::trackVisibleSettingsSection()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!isVisible() || bar->maximum() <= 0)
        return;
    const int viewportTop = m_scroll->viewport()->mapToGlobal(QPoint(0, 0)).y();
    std::optional<SettingsSection> candidate;
    for (SettingsSection section : allSettingsSections) {
        QWidget *block = m_blocks[int(section)];
        if (block && block->mapToGlobal(QPoint(0, 0)).y() <= viewportTop + reachedThreshold)
            candidate = section;
    }
    // The last block can be too short to ever reach the top, so the end of the scroll range stands
    // for it. The bar's value is an integer, so this is true only at the maximum.
    if (bar->value() >= bar->maximum() - 0.5)
        candidate = SettingsSection::about;
    if (candidate && *candidate != m_selected)
        setSelected(*candidate);
}

void SettingsWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Tracking does nothing while the view is hidden, so it catches up here, one event loop turn
    // later, when the layout has had a chance to settle. Passing this as context drops the call if
    // the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_sidebarScrolling)
            trackVisibleSettingsSection();
    });
}

void SettingsWindowView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Covers the sidebar entries and section titles, which share one text; the builder's rows are not
// touched here. The cast relies on the constructor having stored QLabels in m_titles.
void SettingsWindowView::retranslate()
{
    for (SettingsSection section : allSettingsSections) {
        m_entries[int(section)]->setText(desktopSettingsSectionTitle(section));
        static_cast<QLabel *>(m_titles[int(section)])->setText(desktopSettingsSectionTitle(section));
    }
}
