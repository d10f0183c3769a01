#pragma once
// The listening status of the output window's control bar: a dot (accent while listening) and
// "Listening" or the recognition language, on a rounded tint; its text is its accessible name.
#include <QWidget>

class OutputStatusChip : public QWidget
{
    Q_OBJECT
public:
    explicit OutputStatusChip(QWidget *parent = nullptr);

    void setStatus(bool listening, const QString &label);
    QString label() const { return m_label; }
    bool isListening() const { return m_listening; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    // The label in at most two lines of the room beside the dot.
    QStringList labelLines() const;

    bool m_listening = false;
    QString m_label;
};
