#pragma once
// The script list of the desktop sidebar: one QListView over a model of the live list's
// summaries, drawn by a delegate (no widget per row). Full form: New Script / Import File, a
// search field and the rows; compact form: icon entries. Loading and error states around both.
#include "core/AsyncValue.h"
#include "library/ScriptSummary.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTimer;
class QToolButton;
class ScriptRowMenuButtons;

// The scripts, in order, whose lower-cased title holds the trimmed, lower-cased query, or whose
// id is among contentMatches (the ids whose text holds it, found by the database).
QList<ScriptSummary> filterScriptsByQuery(const QList<ScriptSummary> &scripts, const QString &query,
                                          const QSet<qint64> &contentMatches);

class ScriptListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, idRole, selectedRole };
    using QAbstractListModel::QAbstractListModel;

    // One reset per list update; the one-line snippets are computed here, once.
    void setScripts(const QList<ScriptSummary> &scripts);
    void setSelectedId(std::optional<qint64> id);
    void setCompact(bool compact);
    const QList<ScriptSummary> &scripts() const { return m_scripts; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ScriptSummary> m_scripts;
    QStringList m_snippets;
    std::optional<qint64> m_selected;
    bool m_compact = false;
};

class ScriptRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setCompact(bool compact) { m_compact = compact; }
    void setDark(bool dark) { m_dark = dark; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // "More controls: <title>" over a row's dots button.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The row's dots button as a keyed part ("desktop-script-row-menu-<id>"), for automation.
    Q_INVOKABLE QVariantList elementParts(const QModelIndex &index, const QRect &rowRect) const;
    static QString menuButtonLabel(const QString &title);
    // Where the dots button of a row is drawn.
    static QRect menuButtonRect(const QRect &row);

signals:
    void menuRequested(const QModelIndex &index, const QPoint &globalPos);

private:
    bool m_compact = false;
    bool m_dark = false;
};

struct ScriptLibraryActions {
    std::function<void(const ScriptSummary &)> select, start, edit, remove;
    std::function<void()> create, import, retry;
    std::function<void(const QString &)> queryChanged;
};

class DesktopScriptLibrary : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sideBySideMinWidth = 320;
    static QColor highlightColor(bool dark);

    explicit DesktopScriptLibrary(ScriptLibraryActions actions, QWidget *parent = nullptr);

    // The (filtered) live list in one of its three states.
    void setState(const AsyncValue<QList<ScriptSummary>> &state);
    void setSelectedId(std::optional<qint64> id);
    void setCompact(bool compact);
    void setDark(bool dark);
    bool isCompact() const { return m_compact; }

    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    ScriptListModel *model() const { return m_model; }
    QMenu *openRowMenu(const ScriptSummary &script, const QPoint &globalPos);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMenuAtButton(const QModelIndex &index);
    void retranslate();
    void refresh();
    void placeActionButtons();

    ScriptLibraryActions m_actions;
    ScriptListModel *m_model;
    ScriptRowDelegate *m_delegate;
    AsyncValue<QList<ScriptSummary>> m_state = AsyncValue<QList<ScriptSummary>>::loading();
    bool m_compact = false;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr, *m_error = nullptr, *m_data = nullptr;
    QWidget *m_actionGroup = nullptr, *m_compactActions = nullptr;
    QPushButton *m_new = nullptr, *m_import = nullptr, *m_retry = nullptr;
    QToolButton *m_newCompact = nullptr, *m_importCompact = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_searchIcon = nullptr;
    QLabel *m_errorIcon = nullptr, *m_errorText = nullptr, *m_noMatch = nullptr;
    QListView *m_list = nullptr;
    ScriptRowMenuButtons *m_menuButtons = nullptr;
    // A press held still on a row opens its menu (long press).
    QTimer *m_longPress = nullptr;
    QPoint m_pressAt;
};
