#pragma once
// What the prompter shows over the script before listening: the start-mode control with its
// tiles while idle, the start-progress overlay while preparing or starting, and the error card
// with Retry after a failed start. They hold no state: each shows what it is given and calls
// what it is given.
#include "teleprompter/session/PrompterStartState.h"

#include <QWidget>
#include <functional>
#include <optional>

class PrompterIconButton;
class QLabel;
class QPushButton;

// An 80 px round icon button with its label (at most 2 lines) underneath; both run the action.
class StartModeTile : public QWidget
{
public:
    StartModeTile(const QString &objectName, const QString &icon, const QString &label, std::function<void()> action,
                  QWidget *parent = nullptr);
    PrompterIconButton *button() const { return m_button; }
    QString label() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PrompterIconButton *m_button;
    QLabel *m_label;
    std::function<void()> m_action;
};

// A centred row: "Record Video" when a record action is given, then "Voice Follow". Clicks
// between and around the tiles stop here and do not toggle the controls.
class StartModeControl : public QWidget
{
public:
    StartModeControl(std::function<void()> onVoiceFollow, std::function<void()> onRecord = {},
                     QWidget *parent = nullptr);
    QList<StartModeTile *> tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<StartModeTile *> m_tiles;
};

// Dims the prompter with a progress indicator and "Getting ready…" or "Starting…". Only the
// preparing form with a cancel action is cancellable: a click anywhere runs it, and "Cancel"
// shows underlined as the hint.
class StartProgressView : public QWidget
{
public:
    StartProgressView(StartProgressKind kind, std::function<void()> onCancel = {}, QWidget *parent = nullptr);
    StartProgressKind kind() const { return m_kind; }
    bool isCancellable() const { return bool(m_onCancel); }
    QString phaseText() const;
    QLabel *cancelLabel() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    StartProgressKind m_kind;
    std::function<void()> m_onCancel;
    QLabel *m_text;
    QLabel *m_cancel = nullptr;
};

// At most 380 px wide: an error icon, the message (at most 4 lines, cut with an ellipsis, in the
// free width) and "Retry", which always stays visible. When the speech model is missing, the
// card says where to put it instead of the cut error text.
class PrompterErrorCard : public QWidget
{
public:
    static constexpr int maxWidth = 380;
    static constexpr int maxLines = 4;

    PrompterErrorCard(const QString &message, std::function<void()> onRetry,
                      std::optional<QString> missingModelFolder = std::nullopt, QWidget *parent = nullptr);
    QString shownMessage() const;
    QString fullMessage() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    QLabel *folderLabel() const { return m_folder; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void elide();

    QString m_message;
    QLabel *m_text;
    QLabel *m_folder = nullptr;
    QString m_folderPath;
    QPushButton *m_retry;
};

// The message text cut to at most maxLines lines of width at the font, ending in an ellipsis.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines);
