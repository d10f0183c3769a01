#pragma once
// The marks over the script: while the bars are hidden, a dark pill at the top and the listening
// dot in the top right corner; the key hint while listening; and, whenever the text is mirrored, a
// badge naming the mirror mode (under the top bar while the bars show, in the corner otherwise).
#include "core/Timers.h"
#include "settings/TextMirrorMode.h"

#include <QWidget>

class FrameScheduler;
class ListeningDot;
class PrompterKeyHint;
class QLabel;

struct PrompterStatusMarksState {
    bool controlsVisible = true;
    bool listening = false;
    bool keyHintEnabled = false;
    TextMirrorMode mirror = TextMirrorMode::off;
};

class PrompterStatusMarks
{
public:
    // The marks are children of body; the pill is as tall as a line of font plus its padding.
    PrompterStatusMarks(QWidget *body, const QFont &font, FrameScheduler &frames, TimerScheduler &timers);

    void show(const PrompterStatusMarksState &state);
    void place(int width, bool controlsVisible);
    // Over the script, in the order pill, dot, hint, badge.
    void raise();

    QWidget *topPill() const { return m_topPill; }
    ListeningDot *dot() const { return m_dot; }
    PrompterKeyHint *keyHint() const { return m_keyHint; }
    QWidget *mirrorBadge() const { return m_mirrorBadge; }

private:
    QWidget *m_topPill;
    ListeningDot *m_dot;
    PrompterKeyHint *m_keyHint;
    QWidget *m_mirrorBadge;
    QLabel *m_mirrorIcon;
    QLabel *m_mirrorText;
};
