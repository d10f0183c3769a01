#pragma once
// The keyboard side of a question whose other answers destroy work (delete, discard, reset, sign
// out, stop recording): the keyboard focus starts on Cancel, a ring is drawn around the button that
// has the focus, and Enter answers with that button, as Space does. What looks chosen is what the
// keys choose; with the focus on another control (a check box, a text field) Enter answers Cancel.
//
//   auto *dialog = new QDialog(parent);
//   ... its buttons, Cancel among them ...
//   CancelFirstFocus::install(dialog, cancel);
//   dialog->open();
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QDialog;

class CancelFirstFocus : public QWidget
{
    Q_OBJECT
public:
    // Once the dialog's buttons are in place; the dialog owns what this makes.
    static CancelFirstFocus *install(QDialog *dialog, QPushButton *cancel);

    // The button the ring is drawn around; null while no button has the focus.
    QPushButton *ringedButton() const { return m_ringed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CancelFirstFocus(QDialog *dialog, QPushButton *cancel);
    void placeLater();
    void place();

    QDialog *m_dialog;
    QPointer<QPushButton> m_cancel;
    QPointer<QPushButton> m_ringed;
    bool m_placePending = false;
};
