#pragma once
// What an operation started from a screen needs of that screen: whether it is still there,
// its provider container, and its message area, captured before any asynchronous step so a
// message still shows after a dialog has closed.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class ProviderContainer;

// A transient message at the bottom of the page, with an optional action.
struct SnackMessage {
    QString text;
    int durationMs = 4000;
    QString actionLabel; // empty: no action
    std::function<void()> action;
};

struct CallingScreen {
    QPointer<QWidget> widget;
    ProviderContainer *container = nullptr;
    std::function<void(const SnackMessage &)> showMessage;

    // False once the screen has gone away.
    bool isShown() const { return !widget.isNull(); }
    void show(const SnackMessage &message) const
    {
        if (showMessage)
            showMessage(message);
    }
};

// The calling screen of a widget: its messages go to the widget's own message area (captured
// now, so they still show after the widget has gone).
CallingScreen callingScreenOf(QWidget *widget, ProviderContainer &container);
