#pragma once
// A small modal dialog of the settings and update flows: a title, a body, and a row of
// actions (text buttons, a filled one, a filled one in the error colour), each keyed for
// automation. Clicking outside never closes it; Esc does, like a Cancel.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

class ActionDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Style { text, filled, danger };

    ActionDialog(QWidget *parent, const QString &key, const QString &title);

    QVBoxLayout *body() const { return m_body; }
    QLabel *addText(const QString &text, const QString &key = QString());
    // The action runs on click; the dialog stays unless the action closes it.
    QPushButton *addAction(const QString &key, const QString &text, Style style, std::function<void()> action);

    // Opens it window-modal and deletes it once closed.
    void openAndForget();

private:
    QVBoxLayout *m_body = nullptr;
    QLayout *m_actions = nullptr;
};
