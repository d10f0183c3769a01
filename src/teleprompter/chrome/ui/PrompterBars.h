#pragma once
// The prompter's two bars: the status bar along the top (back, title, status chip, window
// toggles, output controls, Edit, Settings, "More controls") and the transport bar along the
// bottom (Start/Pause, mirror, rewind, Stop, font stepper). Both are views over the chrome's
// inputs: setInputs updates every control in place. Every control's objectName is its key.
#include "teleprompter/chrome/PrompterChromeInputs.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QWidget>

class PrompterIconButton;
class QLabel;
class QMenu;
class QScrollArea;

// One line of text cut with an ellipsis at the end.
class ElidedLabel : public QWidget
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color = Qt::white;
};

// A capsule with a 7 px dot and a line of text, as wide as its text up to maxWidth; a longer
// text ends in an ellipsis.
class PrompterStatusChip : public QWidget
{
public:
    PrompterStatusChip(const QString &objectName, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text as drawn at the chip's width.
    QString shownText() const;
    void setDotColor(const QColor &color);
    QColor dotColor() const { return m_dot; }
    void setBorderColor(const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int maxWidth = 180;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text's full width, rounded up: a chip of this width draws it whole.
    int textWidth() const;
    QRect textRect() const;

    QString m_text;
    QColor m_dot;
    QColor m_border = Qt::transparent;
};

// A vertical rule: a 1 x 24 px line (white 20 %) centred in a box of the given width, 32 px high.
class PrompterBarSeparator : public QWidget
{
public:
    PrompterBarSeparator(int boxWidth, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class DesktopStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopStatusBar(const PrompterChromeTheme &theme, QWidget *parent = nullptr);
    void setInputs(const DesktopPrompterChromeInputs &inputs);
    // The "More controls" menu while it is open.
    QMenu *secondaryMenu() const { return m_menu; }
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void openSecondaryMenu();

    PrompterChromeTheme m_theme;
    DesktopPrompterChromeInputs m_inputs;
    PrompterIconButton *m_back;
    ElidedLabel *m_title;
    PrompterStatusChip *m_status;
    PrompterStatusChip *m_interrupted;
    PrompterIconButton *m_alwaysOnTop;
    PrompterIconButton *m_topStrip;
    PrompterBarSeparator *m_windowSeparator;
    PrompterIconButton *m_output;
    PrompterBarSeparator *m_closeSeparator;
    PrompterIconButton *m_switchOutput;
    QWidget *m_switchGap;
    PrompterIconButton *m_closeOutput;
    PrompterIconButton *m_edit;
    PrompterIconButton *m_settings;
    PrompterIconButton *m_more;
    QMenu *m_menu = nullptr;
};

class PrompterTransportBar : public QWidget
{
    Q_OBJECT
public:
    explicit PrompterTransportBar(const PrompterChromeTheme &theme, QWidget *parent = nullptr);
    void setInputs(const DesktopPrompterChromeInputs &inputs);
    QString fontSizeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    PrompterChromeTheme m_theme;
    DesktopPrompterChromeInputs m_inputs;
    QScrollArea *m_scroll;
    PrompterIconButton *m_startPause;
    PrompterIconButton *m_mirror;
    PrompterIconButton *m_rewind;
    PrompterIconButton *m_stop;
    PrompterIconButton *m_fontDown;
    QLabel *m_fontValue;
    PrompterIconButton *m_fontUp;
};

// The material icon of a mirror mode: flip, swap_horiz, swap_vert.
QString mirrorModeIcon(TextMirrorMode mode);
