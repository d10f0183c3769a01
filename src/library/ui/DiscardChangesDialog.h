#pragma once
// "Discard changes?": the question both script editors ask before they drop unsaved edits.
#include <QFuture>
#include <optional>

class QWidget;

enum class DiscardChangesAnswer { discard, continueEditing, saveAndExit };

// Opens the dialog over parent (window-modal); the future gives the button chosen, or nothing
// when the dialog was dismissed otherwise.
QFuture<std::optional<DiscardChangesAnswer>> askDiscardChanges(QWidget *parent);
