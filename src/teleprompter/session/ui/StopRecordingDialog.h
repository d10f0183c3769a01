#pragma once
// Asks before the primary stop ends a running video recording. A tap outside does not close it;
// "Confirm" answers true; "Cancel", Escape and the parent going away false.
#include <QFuture>

class QWidget;

// Shows the dialog window-modal over parent.
QFuture<bool> askToStopRecording(QWidget *parent);
