#pragma once
// Small controls of the prompter's compact layouts: the round control button of the recording
// bar, the font button, the value chip (clock, speech rate), the pill that groups controls and
// the header font cluster. The desktop prompter places none of them; other layouts and the
// recording bar build on them.
#include "teleprompter/scroll/FrameTween.h"

#include <QAbstractButton>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// A round icon button: enabled only with a tap action; 46 x scale px when emphasised, 44 x
// scale otherwise, unless a size is fixed; red face when alerting; look changes over 200 ms.
class RoundControlButton : public QAbstractButton
{
public:
    struct Options {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        QString icon;
        QString label;
        bool emphasised = false;
        bool alert = false;
        std::optional<double> size;
        double scale = 1.0;
    };
    static constexpr int longPressMs = 500;

    RoundControlButton(FrameScheduler &frames, Options options, QWidget *parent = nullptr);
    void setOptions(Options options);
    const Options &options() const { return m_options; }
    double diameter() const;
    // 0 normal .. 1 alert, animated over 200 ms.
    double alertAmount() const { return m_alert.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Options m_options;
    FrameTween m_alert;
    FrameTween m_enabledLook;
    int m_pressTimer = 0;
    bool m_longPressed = false;
};

// A 32 px round button with a smaller-text or larger-text icon; always enabled.
class FontButton : public QAbstractButton
{
public:
    FontButton(const QString &icon, const QString &label, std::function<void()> action, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

// A capsule with an optional "caption:" and a value.
class ValueChip : public QWidget
{
public:
    struct Options {
        QString caption;
        QString value;
        bool captionShown = false;
        std::optional<int> fixedWidth;
        Qt::Alignment alignment = Qt::AlignCenter;
    };
    ValueChip(Options options, QWidget *parent = nullptr);
    void setOptions(Options options);
    QString shownText() const;
    // Larger text (caption 13, value 15) when the shorter window side is 600 px or more.
    bool usesLargeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
};

// A rounded translucent box around its child.
class PrompterPill : public QWidget
{
public:
    explicit PrompterPill(QWidget *child, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The clock chip and a pill with decrease, the font size and increase. Below a window width of
// 360 px it uses compact metrics.
class HeaderFontCluster : public QWidget
{
public:
    HeaderFontCluster(double fontSize, const QTime &clock, std::function<void()> onDecrease,
                      std::function<void()> onIncrease, QWidget *parent = nullptr);
    void setValues(double fontSize, const QTime &clock);
    bool isCompact() const;
    QString clockText() const;
    QString fontSizeText() const;
    int clockChipWidth() const { return isCompact() ? 40 : 44; }
    int valueBoxWidth() const { return isCompact() ? 26 : 30; }
    int valuePixelSize() const { return isCompact() ? 12 : 13; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMetrics();

    ValueChip *m_clock;
    QLabel *m_value;
    QTime m_time;
};

// The speech rate with one decimal and its unit (" w/s", or " 字/秒" in the Asian languages).
QString speechRateText(double wordsPerSecond);
