#pragma once
// The output window's bottom bar: the listening status and the buttons play/pause, rewind,
// smaller and larger text with the font size, mirror, switch output, reset floating position
// (floating only) and close. From 640 points of room the items form one centred row that
// scrolls when it does not fit (starting from its end); narrower, they wrap in a reading order
// of their own.
#include "settings/TextMirrorMode.h"

#include <QWidget>
#include <functional>

class OutputControlButton;
class OutputStatusChip;
class QLabel;
class QScrollArea;

struct OutputControlBarState {
    bool listening = false;
    QString speechLanguage;
    double fontSize = 32;
    TextMirrorMode mirror = TextMirrorMode::off;
    bool floating = false;

    friend bool operator==(const OutputControlBarState &, const OutputControlBarState &) = default;
};

class OutputControlBar : public QWidget
{
    Q_OBJECT
public:
    // command: sends an output command by name.
    OutputControlBar(std::function<void(const QString &command)> command, QWidget *parent = nullptr);

    void setState(const OutputControlBarState &state);
    const OutputControlBarState &state() const { return m_state; }
    // The bar's height at a width (its items wrap below 640 points of room).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    bool isSingleRow() const { return m_singleRow; }
    // Left, top, right, bottom.
    QMargins insets() const;
    // Texts in the window's language again.
    void retranslate();

    static constexpr int singleRowMinimum = 640;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placed {
        QWidget *widget;
        QRect rect;
    };
    // Item widgets in the order of the row or the wrap.
    QList<QWidget *> rowOrder() const;
    QList<QWidget *> wrapOrder() const;
    int wrapHeight(int room, QList<Placed> *placed) const;
    void arrange();

    std::function<void(const QString &)> m_command;
    OutputControlBarState m_state;
    bool m_singleRow = true;
    QSize m_rowLayout;
    OutputStatusChip *m_chip;
    OutputControlButton *m_play;
    OutputControlButton *m_rewind;
    OutputControlButton *m_smaller;
    QLabel *m_fontSize;
    OutputControlButton *m_larger;
    OutputControlButton *m_mirror;
    OutputControlButton *m_switch;
    OutputControlButton *m_reset;
    QWidget *m_separator;
    OutputControlButton *m_close;
    QScrollArea *m_rowScroll;
    QWidget *m_row;
    QWidget *m_primary;
    QWidget *m_secondary;
    QWidget *m_danger;
    QWidget *m_wrap;
};
