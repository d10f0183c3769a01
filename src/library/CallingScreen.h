#pragma once
// What an operation started from a screen needs of that screen: whether it is still there,
// its provider container, and its message area, captured before any asynchronous step so a
// message still shows after a dialog has closed. Widget code makes one with callingScreenOf
// (library/ui/WidgetCallingScreen.h) and reads its widget; the operations only ask isShown().
#include "core/ProviderContainerHandle.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ImportProgress;
class QWidget;

// A transient message at the bottom of the page, with an optional action.
struct SnackMessage {
    QString text;
    int durationMs = 4000;
    QString actionLabel; // empty: no action
    std::function<void()> action;
};

struct CallingScreen {
    QPointer<QWidget> widget;
    ProviderContainerHandle container;
    std::function<void(const SnackMessage &)> showMessage;
    // Shows a document import (its file name) until it finishes or the user cancels it there.
    std::function<void(const QString &fileName, std::shared_ptr<ImportProgress> progress)> showImportProgress;

    // False once the screen has gone away.
    bool isShown() const { return !widget.isNull(); }
    void show(const SnackMessage &message) const
    {
        if (showMessage)
            showMessage(message);
    }
    void showImport(const QString &fileName, std::shared_ptr<ImportProgress> progress) const
    {
        if (showImportProgress && isShown())
            showImportProgress(fileName, std::move(progress));
    }
};
