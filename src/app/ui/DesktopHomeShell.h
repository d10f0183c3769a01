#pragma once
// The layout of the desktop home: the sidebar (brand header, script library, account slot)
// beside the main area with its own message area; in the settings section only the settings
// page. The shell keeps whether the sidebar is collapsed and the search query.
#include "core/AsyncValue.h"
#include "library/ScriptSummary.h"
#include "library/ui/DesktopScriptDetailCard.h"
#include "library/ui/DesktopScriptLibrary.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class MessageArea;
class QLabel;
class QStackedLayout;
class QToolButton;

enum class DesktopSection { scripts, settings };
QString desktopSectionText(DesktopSection section);

class DesktopHomeShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 240;
    static constexpr int collapsedSidebarWidth = 76;
    static constexpr int brandIconSize = 28;

    // Finds the ids of the scripts whose title or text holds a query (asked only for a non-empty
    // one) and hands them to `done` later, on this thread; an answer may never come.
    using ContentSearch = std::function<void(const QString &query, std::function<void(const QSet<qint64> &ids)> done)>;

    // Builds the settings page as a child of parent; asked when the settings section first shows.
    using SettingsPageBuilder = std::function<QWidget *(QWidget *parent)>;
    DesktopHomeShell(ScriptLibraryActions libraryActions, DesktopScriptArea::Actions areaActions,
                     SettingsPageBuilder buildSettingsPage, ContentSearch contentSearch, QWidget *parent = nullptr);

    void setSection(DesktopSection section);
    DesktopSection section() const { return m_section; }
    void setScripts(const AsyncValue<QList<ScriptSummary>> &scripts);
    void setSelectedId(std::optional<qint64> id);
    void setDark(bool dark);
    void setSidebarCollapsed(bool collapsed);
    bool sidebarCollapsed() const { return m_collapsed; }
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString &query);

    QWidget *sidebar() const { return m_sidebar; }
    DesktopScriptLibrary *library() const { return m_library; }
    DesktopScriptArea *scriptArea() const { return m_area; }
    MessageArea *scriptsMessenger() const { return m_messenger; }
    QWidget *accountSlot() const { return m_accountSlot; }

signals:
    void sidebarCollapsedChanged(bool collapsed);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyCollapsed();
    // Shows the list filtered with the last answer, then asks for a new one.
    void refilter();
    void askSearch();
    void showFiltered();
    void showScript();

    ContentSearch m_contentSearch;
    // The last answer of the search and the query it answered.
    QSet<qint64> m_matches;
    QString m_matchesQuery;
    DesktopSection m_section = DesktopSection::scripts;
    AsyncValue<QList<ScriptSummary>> m_scripts = AsyncValue<QList<ScriptSummary>>::loading();
    std::optional<qint64> m_selected;
    bool m_collapsed = false;
    QString m_query;
    QStackedLayout *m_sections = nullptr;
    QWidget *m_scriptsSection = nullptr;
    SettingsPageBuilder m_buildSettingsPage;
    QWidget *m_settingsPage = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_brandIcon = nullptr, *m_brandName = nullptr;
    QToolButton *m_toggle = nullptr;
    DesktopScriptLibrary *m_library = nullptr;
    QWidget *m_accountSlot = nullptr;
    MessageArea *m_messenger = nullptr;
    DesktopScriptArea *m_area = nullptr;
};

// The application's icon: the installed image when present, else drawn.
QPixmap appIconPixmap(int size);
