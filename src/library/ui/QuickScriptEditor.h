#pragma once
// The quick editor: a modal dialog over the prompter with the script's content in one large
// field, opened with the caret at the sentence being read. Ctrl+S stores and stays open; the
// Save button, Ctrl+Return and keypad Ctrl+Enter store and close. Closing with unsaved edits
// asks first.
#include <QDialog>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class CircularProgressIndicator;
class MessageArea;
class QLabel;
class QPushButton;
class QTextEdit;

// The dialog's configuration.
struct QuickScriptEditorOptions {
    QString initialText;
    qint64 initialSelection = 0;
    std::optional<qint64> anchorIndex;
    QString headerTitle;
    QString fieldLabel;
    QString cancelLabel;
    QString saveLabel;
    // Stores a text; true means stored. A failed future is a failed save.
    std::function<QFuture<bool>(const QString &text)> onSave;
};

class QuickScriptEditorDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 680;
    static constexpr double maxHeightShare = 0.7;
    static constexpr int horizontalMargin = 40;
    static constexpr int verticalMargin = 32;
    static constexpr int cornerRadius = 24;
    // The field's inner padding (12 on each side) and its border.
    static constexpr int fieldTextInset = 26;

    explicit QuickScriptEditorDialog(QuickScriptEditorOptions config, QWidget *parent = nullptr);
    ~QuickScriptEditorDialog() override;

    // Stores and stays open; false when nothing was stored.
    QFuture<bool> saveQuickEdit();
    // Stores and closes.
    void saveQuickEditAndClose();
    // A close request (Cancel, Esc, the window's close): asks first when edits are unsaved.
    void requestClose();

    bool editorHasUnsavedChanges() const;
    bool isSaving() const { return m_isSaving; }
    QString savedText() const { return m_savedText; }
    QTextEdit *field() const { return m_field; }
    MessageArea *messageArea() const { return m_messages; }
    // Where the field scrolls to once shown.
    qint64 scrollTarget() const { return m_scrollTarget; }
    // The vertical offset of position's line in the field's text as laid out at the field's width.
    double textOffsetOf(qint64 position) const;

    void reject() override { requestClose(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void placeOverParent();
    void applySelection();
    void scrollToTarget();
    void setSaving(bool saving);
    void updateStatus();
    void showSaveFailure();
    void closeWith(bool result);

    QuickScriptEditorOptions m_config;
    QString m_savedText;
    qint64 m_scrollTarget = 0;
    bool m_isSaving = false;
    bool m_leaveConfirmed = false;
    // Set while the main window waits for this editor to close (quit with unsaved text).
    std::function<void()> m_closeAgain;
    bool m_askingToLeave = false;
    bool m_shownOnce = false;

    MessageArea *m_messages = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_fieldLabel = nullptr;
    QTextEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    CircularProgressIndicator *m_saveProgress = nullptr;
};
