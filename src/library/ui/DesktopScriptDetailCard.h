#pragma once
// The main area of the scripts section: the card of one script (title, date, statistics,
// description, full text; Start, Edit, Export, Delete), or the loading, error and empty states.
#include "core/AsyncValue.h"
#include "library/DamagedDatabase.h"
#include "library/OraScript.h"
#include "library/ScriptSummary.h"

#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class ScriptStatsRow;

// The abbreviated date of the UI language ("Mar 5, 2026", "2026年3月5日").
QString formatCardDate(const QDateTime &when, const QLocale &locale);
// 0 for empty content, else the line feeds plus one.
int cardLineCount(const QString &content);

class DesktopScriptDetailCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 640;
    static constexpr int contentMaxWidth = 820;
    static constexpr int titleMaxLines = 4;

    struct Actions {
        std::function<void()> start, edit, remove;
        std::function<void(std::optional<QRect>)> exportScript;
    };

    explicit DesktopScriptDetailCard(Actions actions, QWidget *parent = nullptr);
    void setScript(const OraScript &script);
    const std::optional<OraScript> &script() const { return m_script; }
    bool isWide() const { return m_wide; }
    QPlainTextEdit *contentView() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void applyLayout();
    void showTitle();

    Actions m_actions;
    std::optional<OraScript> m_script;
    bool m_wide = true;
    QBoxLayout *m_header = nullptr, *m_buttons = nullptr;
    QLabel *m_title = nullptr, *m_date = nullptr, *m_description = nullptr;
    ScriptStatsRow *m_stats = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_start = nullptr, *m_edit = nullptr, *m_export = nullptr, *m_delete = nullptr;
};

class ScriptLoadErrorView : public QWidget
{
    Q_OBJECT
public:
    // Asked each time the view shows: a damaged library offers to be kept aside for a new one.
    using RecoveryOffer = std::function<std::optional<DamagedLibraryRecovery>()>;

    ScriptLoadErrorView(std::function<void()> retry, std::function<void()> import, RecoveryOffer recovery = {},
                        QWidget *parent = nullptr);
    // Shows the recovery the failure offers now, or none.
    void refreshRecovery();

private:
    RecoveryOffer m_recoveryOffer;
    std::optional<DamagedLibraryRecovery> m_recovery;
    QLabel *m_recoveryText = nullptr;
    QPushButton *m_recoveryButton = nullptr;
};

class EmptyLibraryView : public QWidget
{
    Q_OBJECT
public:
    EmptyLibraryView(std::function<void()> create, std::function<void()> import, QWidget *parent = nullptr);
};

class DesktopScriptArea : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const OraScript &)> start, edit, remove;
        std::function<void(const OraScript &, std::optional<QRect>)> exportScript;
        std::function<void()> create, import, retry;
        ScriptLoadErrorView::RecoveryOffer damageRecovery;
        // Reads the full script of a summary (the list holds no text).
        std::function<std::optional<OraScript>(qint64 id)> load;
    };
    explicit DesktopScriptArea(Actions actions, QWidget *parent = nullptr);

    void setState(const AsyncValue<QList<ScriptSummary>> &state, std::optional<qint64> selectedId);
    DesktopScriptDetailCard *card() const { return m_card; }

private:
    Actions m_actions;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    ScriptLoadErrorView *m_error = nullptr;
    EmptyLibraryView *m_empty = nullptr;
    DesktopScriptDetailCard *m_card = nullptr;
    QWidget *m_cardBox = nullptr;
    // The list entry the card shows; the same entry again needs no new read of the text.
    std::optional<ScriptSummary> m_cardSummary;
};
