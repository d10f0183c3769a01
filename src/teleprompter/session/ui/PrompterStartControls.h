#pragma once
// What the prompter shows over the script before listening: the start-mode control with its
// tiles while idle, the start-progress overlay while preparing or starting, and the error card
// with Retry after a failed start. They hold no state: each shows what it is given and calls
// what it is given.
#include "speech/session/SpeechSetupProblem.h"
#include "teleprompter/session/PrompterStartState.h"

#include <QWidget>
#include <functional>
#include <optional>

class PrompterIconButton;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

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
// free width) and "Retry", which always stays visible. A failure the user fixes outside the app
// says what to do in full instead: a missing speech model shows its whole folder (wrapping,
// selectable) with Copy and Open folder; a missing input device offers the sound settings when
// the desktop has them (setSoundSettingsAction); Retry then ends that row of actions. A close
// button in the corner puts the card away (setDismissAction).
class PrompterErrorCard : public QWidget
{
public:
    static constexpr int maxWidth = 380;
    static constexpr int maxLines = 4;

    PrompterErrorCard(const QString &message, std::function<void()> onRetry,
                      std::optional<SpeechSetupProblem> problem = std::nullopt, QWidget *parent = nullptr);
    // Takes the width and the height its contents need at that width.
    void fitToWidth(int width);
    QString shownMessage() const;
    QString fullMessage() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    // The speech model's folder, whole; null unless the model is missing.
    QTextEdit *folderView() const { return m_folder; }
    QPushButton *copyFolderButton() const { return m_copyFolder; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    QPushButton *soundSettingsButton() const { return m_soundSettings; }
    // Open folder runs this with the folder; the button shows only with an action.
    void setOpenFolderAction(std::function<void(const QString &)> action);
    // The desktop's sound settings; the button shows only with an action.
    void setSoundSettingsAction(std::function<void()> action);
    // The close button shows only with an action.
    void setDismissAction(std::function<void()> action);
    QToolButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void elide();
    QPushButton *addActionButton(const char *key, const QString &text);

    QString m_message;
    bool m_wholeMessage = false;
    QLabel *m_text;
    QTextEdit *m_folder = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_copyFolder = nullptr;
    QPushButton *m_openFolder = nullptr;
    QPushButton *m_soundSettings = nullptr;
    std::function<void(const QString &)> m_onOpenFolder;
    std::function<void()> m_onSoundSettings;
    QPushButton *m_retry;
    QToolButton *m_dismiss = nullptr;
    std::function<void()> m_onDismiss;
};
