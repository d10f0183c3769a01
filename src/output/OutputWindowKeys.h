#pragma once
// The output window's own keys, for the presses no control took. Without modifiers: the arrows
// move a floating window by 10 points, Space plays or pauses (unless a control has the focus),
// Esc closes the output. With Ctrl: Return plays or pauses, R rewinds, = (or +) and - change the
// text size (unless a text field has the focus). Meta, Alt or Shift: nothing.
#include <QPointF>
#include <QString>
#include <Qt>
#include <optional>

// Where the keyboard focus is inside the output window.
struct OutputKeyFocus {
    // A button, slider or text field.
    bool inInteractiveControl = false;
    bool inTextField = false;
};

// A command for the main window ("playPause", "closeOutput", ...) or a move of the window.
struct OutputKeyAction {
    QString command;
    QPointF windowMove;
    friend bool operator==(const OutputKeyAction &, const OutputKeyAction &) = default;
};

// Nothing when the window leaves the key to others.
std::optional<OutputKeyAction> outputKeyAction(int key, Qt::KeyboardModifiers modifiers, bool floating,
                                               OutputKeyFocus focus);
