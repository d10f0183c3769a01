#pragma once
// Records one key combination: click the field (key "shortcut-capture-toggle"), press the
// combination. Esc ends capturing without storing; Ctrl + Q/W, combinations whose text form
// would not read back (a plain key other than Space and Left Arrow) and combinations another
// shortcut holds are refused with a message while capturing goes on.
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QToolButton;

struct ShortcutRecorderConfig {
    QString label;
    QString prompt;
    QString reservedMessage;
    QString unusableMessage;
    QString inUseMessage;
    std::function<void(const QString &text)> onChanged;
    std::function<bool(const QString &text)> isAvailable;
};

class ShortcutRecorderField : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorderField(ShortcutRecorderConfig config, QWidget *parent = nullptr);

    void setConfig(ShortcutRecorderConfig config);
    void setCurrentText(const QString &text);
    QString currentText() const { return m_text; }
    bool isCapturing() const { return m_capturing; }
    QString errorText() const { return m_error; }
    // What the field shows: the prompt while capturing, else the label of the stored text or "Not set".
    QString shownText() const;

    void startCapturing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyDown(QKeyEvent *event);
    void refresh();

    ShortcutRecorderConfig m_config;
    QString m_text;
    bool m_capturing = false;
    QString m_error;
    QLabel *m_label = nullptr;
    QFrame *m_toggle = nullptr;
    QLabel *m_shown = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_errorLabel = nullptr;
};
