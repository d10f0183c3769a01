/*
 * Builds the home's two stacked sections and passes scripts, selection and search to the widgets
 * that show them. New scripts or a new query go through an asynchronous content search, whose
 * answer filters the sidebar list; the script area always gets the unfiltered scripts. m_query is
 * what the user asks now, while m_matches and m_matchesQuery belong together and describe the last
 * accepted answer, so the two queries can differ while a search is running. Collapsing the sidebar
 * rebuilds its header from the same widgets.
 */
#include "app/ui/DesktopHomeShell.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageArea.h"
#include "language/lexicon/LexiconAssets.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

// These are fixed identifiers, not translated text. A third section would need its own case here,
// since everything but scripts yields the settings string.
QString desktopSectionText(DesktopSection section)
{
    return section == DesktopSection::scripts ? u"DesktopSection.scripts"_s : u"DesktopSection.settings"_s;
}

QPixmap appIconPixmap(int size)
{
    // The application icon among the assets, "assets/icons/app_icon.png".
    static const QImage icon(QDir(assetBaseDirectory()).filePath(u"assets/icons/app_icon.png"_s));
    // Drawn at twice the logical size for sharp output on dense screens: size 28 gives a 56 by 56
    // pixel pixmap that still lays out as 28 by 28.
    const qreal ratio = 2.0;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) {
        painter.drawImage(pixmap.rect(), icon);
    } else {
        // Without the assets (a broken installation): the icon's tile alone.
        QPainterPath path;
        // Coordinates here are real pixels, so the radius for size 28 is 12.6 pixels, or 6.3 in
        // logical units.
        path.addRoundedRect(QRectF(pixmap.rect()), size * 0.45, size * 0.45);
        QLinearGradient gradient(0, 0, size * ratio, size * ratio);
        gradient.setColorAt(0, QColor(0x2C, 0x6B, 0xED));
        gradient.setColorAt(1, QColor(0x6A, 0x3D, 0xE8));
        painter.fillPath(path, gradient);
    }
    // The ratio is set only after painting has ended. Set earlier, it would scale the painter's
    // coordinates, and the drawing above would no longer fit the pixmap.
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

DesktopHomeShell::DesktopHomeShell(ScriptLibraryActions libraryActions, DesktopScriptArea::Actions areaActions,
                                   SettingsPageBuilder buildSettingsPage, ContentSearch contentSearch, QWidget *parent)
    : QWidget(parent), m_contentSearch(std::move(contentSearch)), m_buildSettingsPage(std::move(buildSettingsPage))
{
    setObjectName(u"DesktopHomeShell"_s);
    m_sections = new QStackedLayout(this);
    m_scriptsSection = new QWidget(this);
    auto *row = new QHBoxLayout(m_scriptsSection);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new QWidget(m_scriptsSection);
    m_sidebar->setObjectName(u"desktop-sidebar"_s);
    m_sidebar->setAutoFillBackground(true);
    auto *sideColumn = new QVBoxLayout(m_sidebar);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    m_header = new QWidget(m_sidebar);
    m_header->setObjectName(u"desktop-sidebar-header"_s);
    m_brandIcon = new QLabel(m_header);
    m_brandIcon->setObjectName(u"desktop-brand-icon"_s);
    m_brandIcon->setPixmap(appIconPixmap(brandIconSize));
    m_brandIcon->setFixedSize(brandIconSize, brandIconSize);
    m_brandName = new QLabel(u"Oratelle"_s, m_header);
    QFont brandFont = m_brandName->font();
    brandFont.setWeight(QFont::Bold);
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.2);
    m_brandName->setFont(brandFont);
    m_toggle = new QToolButton(m_header);
    m_toggle->setObjectName(u"desktop-sidebar-toggle"_s);
    m_toggle->setAutoRaise(true);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setSidebarCollapsed(!m_collapsed); });
    sideColumn->addWidget(m_header);

    // Replaces any queryChanged the caller supplied: typing in the sidebar has to reach the shell,
    // which owns the query.
    libraryActions.queryChanged = [this](const QString &text) { setSearchQuery(text); };
    m_library = new DesktopScriptLibrary(std::move(libraryActions), m_sidebar);
    // The stretch gives the library all spare height, keeping the header at the top and the
    // account slot at the bottom.
    sideColumn->addWidget(m_library, 1);
    m_accountSlot = new QWidget(m_sidebar);
    m_accountSlot->setObjectName(u"desktop-account-slot"_s);
    // The slot is left empty but has its layout ready for whoever fills it through accountSlot().
    new QVBoxLayout(m_accountSlot);
    m_accountSlot->layout()->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(m_accountSlot);
    row->addWidget(m_sidebar);

    auto *divider = new QFrame(m_scriptsSection);
    divider->setObjectName(u"desktop-sidebar-divider"_s);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    row->addWidget(divider);

    m_area = new DesktopScriptArea(std::move(areaActions));
    m_messenger = new MessageArea(m_area, m_scriptsSection);
    m_messenger->setObjectName(u"desktop-scripts-messenger"_s);
    // The sidebar and divider have fixed widths, so this area takes the rest: in a 1000 pixel
    // window 759 expanded and 923 collapsed.
    row->addWidget(m_messenger, 1);

    m_sections->addWidget(m_scriptsSection);
    // Has to come after the header widgets and the library are created, because it uses them all.
    applyCollapsed();
    retranslate();
}

void DesktopHomeShell::setSection(DesktopSection section)
{
    m_section = section;
    // The settings page is built when first shown: the home's first frame does not wait for it.
    if (section == DesktopSection::settings && !m_settingsPage && m_buildSettingsPage) {
        // The page is kept and reused once built. If the builder returns null, the scripts section
        // stays in view and the next switch to settings asks again.
        m_settingsPage = m_buildSettingsPage(this);
        if (m_settingsPage)
            m_sections->addWidget(m_settingsPage);
    }
    if (section == DesktopSection::settings && m_settingsPage)
        m_sections->setCurrentWidget(m_settingsPage);
    else
        m_sections->setCurrentWidget(m_scriptsSection);
}

void DesktopHomeShell::setScripts(const AsyncValue<QList<ScriptSummary>> &scripts)
{
    m_scripts = scripts;
    refilter();
    showScript();
}

void DesktopHomeShell::setSelectedId(std::optional<qint64> id)
{
    m_selected = id;
    showScript();
}

void DesktopHomeShell::showScript()
{
    // Only the selected script's row is highlighted (none while a search hides it); the card shows
    // the selected script, else the newest of all: the search never moves it.
    m_library->setSelectedId(m_selected);
    m_area->setState(m_scripts, m_selected);
}

void DesktopHomeShell::setDark(bool dark)
{
    m_library->setDark(dark);
}

void DesktopHomeShell::setSearchQuery(const QString &query)
{
    m_query = query;
    // Setting only a differing text keeps the cursor in place while the user types, and ends the
    // round trip if the field reports the change back through queryChanged.
    if (m_library->searchField()->text() != query)
        m_library->searchField()->setText(query);
    // A query of blanks counts as none. Dropping the old answer too keeps it from filtering the
    // list when the next query starts.
    if (m_query.trimmed().isEmpty()) {
        m_matches.clear();
        m_matchesQuery.clear();
        showFiltered();
        return;
    }
    // The search runs elsewhere: until it answers, the list keeps the last answer's filter.
    askSearch();
}

// Runs when the scripts change. The last answer is applied to the new list at once, and the same
// query is asked again because its matches may have changed.
void DesktopHomeShell::refilter()
{
    if (m_query.trimmed().isEmpty()) {
        m_matches.clear();
        m_matchesQuery.clear();
    }
    showFiltered();
    askSearch();
}

void DesktopHomeShell::askSearch()
{
    // Without a search function no answer is ever recorded, so showFiltered() leaves the list
    // whole.
    if (m_query.trimmed().isEmpty() || !m_contentSearch || !m_scripts.valueOrNull() || m_scripts.hasError())
        return;
    // The answer may arrive after the shell is gone, so the callback holds a guarded pointer
    // instead of this.
    const QPointer<DesktopHomeShell> self(this);
    const QString query = m_query;
    m_contentSearch(query, [self, query](const QSet<qint64> &ids) {
        // Drops answers that came too late: a result for "ab" is ignored once the query is "abc".
        // The ids and their query are then stored together, as showFiltered() needs a matching
        // pair.
        if (!self || self->m_query != query)
            return;
        self->m_matches = ids;
        self->m_matchesQuery = query;
        self->showFiltered();
    });
}

void DesktopHomeShell::showFiltered()
{
    const QList<ScriptSummary> *scripts = m_scripts.valueOrNull();
    // Loading and error states pass through unchanged, even if an error still carries an older
    // value, so that the library can show them.
    if (!scripts || m_scripts.hasError()) {
        m_library->setState(m_scripts);
        return;
    }
    if (m_query.trimmed().isEmpty() || m_matchesQuery.trimmed().isEmpty()) {
        // No query, or no answer yet for any: nothing is hidden before the search has spoken.
        m_library->setState(m_scripts);
    } else {
        // Filters by the answered query, not the typed one, because m_matches holds ids for that
        // query only.
        m_library->setState(
            AsyncValue<QList<ScriptSummary>>::data(filterScriptsByQuery(*scripts, m_matchesQuery, m_matches)));
    }
}

void DesktopHomeShell::setSidebarCollapsed(bool collapsed)
{
    const bool changed = m_collapsed != collapsed;
    m_collapsed = collapsed;
    // Applied before the signal, so listeners see the finished state. The signal is sent only on a
    // real change, so a listener that sets the same value back causes no loop.
    applyCollapsed();
    if (changed)
        emit sidebarCollapsedChanged(collapsed);
}

void DesktopHomeShell::applyCollapsed()
{
    m_sidebar->setFixedWidth(m_collapsed ? collapsedSidebarWidth : sidebarWidth);
    // Expanded: icon, name and chevron on one line. Collapsed: the icon above a small chevron,
    // both centred in the narrow sidebar.
    delete m_header->layout();
    // A widget can hold only one layout, hence the deletion above. Deleting a layout leaves its
    // widgets alive as children of m_header, ready to be placed again; on the first call there is
    // none to delete.
    QBoxLayout *header = nullptr;
    if (m_collapsed) {
        header = new QVBoxLayout(m_header);
        header->setContentsMargins(0, 12, 0, 4);
        header->setSpacing(4);
        header->addWidget(m_brandIcon, 0, Qt::AlignHCenter);
        header->addWidget(m_toggle, 0, Qt::AlignHCenter);
    } else {
        header = new QHBoxLayout(m_header);
        header->setContentsMargins(14, 12, 8, 8);
        header->setSpacing(8);
        header->addWidget(m_brandIcon, 0, Qt::AlignVCenter);
        header->addWidget(m_brandName, 1);
        header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    }
    // The collapsed layout does not contain the name, so it must be hidden or it would remain at
    // its old position over the icon.
    m_brandName->setVisible(!m_collapsed);
    // The sidebar's column takes the header's new height.
    m_header->updateGeometry();
    m_toggle->setIconSize(m_collapsed ? QSize(16, 16) : QSize(20, 20));
    m_brandIcon->setToolTip(m_collapsed ? u"Oratelle"_s : QString());
    m_library->setCompact(m_collapsed);
    retranslate();
}

void DesktopHomeShell::retranslate()
{
    // The chevron depends on the collapsed state as well, which is why applyCollapsed() also ends
    // here.
    setThemedIcon(m_toggle, m_collapsed ? u"chevron_right"_s : u"chevron_left"_s);
    m_toggle->setToolTip(m_collapsed ? tr("Expand sidebar") : tr("Collapse sidebar"));
}

void DesktopHomeShell::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
