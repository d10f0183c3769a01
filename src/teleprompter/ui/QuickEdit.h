#pragma once
// Opening the quick editor from the prompter: where its caret and scroll start, refusing while
// nothing is selected or a video is recorded, the menu's Save while it is open, and storing an
// edit (stop listening, store, reload the alignment).
#include "alignment/VisualFocusState.h"
#include "core/ProviderContainerHandle.h"
#include "library/OraScript.h"
#include "teleprompter/follow/ViewportCharRange.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

// What the quick editor uses of the teleprompter screen.
struct QuickEditScreen {
    QPointer<QWidget> widget; // the dialog's parent
    ProviderContainerHandle container;
    std::function<void(const QString &text)> showSnackMessage;
    // A text says why recognition did not stop.
    std::function<QFuture<std::optional<QString>>(const QString &reason, bool keepHighlight)> requestStopRecognition;
};

// The caret: the sentence start before the reading position, else the middle of the viewport.
qint64 quickEditStartIndex(const VisualFocusState &focus, const QString &text,
                           const std::optional<ViewportCharRange> &viewport);
// Where the text scrolls to: the sentence start before the reading position or the viewport's start.
std::optional<qint64> quickEditAnchorIndex(const VisualFocusState &focus, const QString &text,
                                           const std::optional<ViewportCharRange> &viewport);

// Stores text (trimmed) into script, after stopping recognition when it listens, and prepares the
// alignment again; fails with the reason. script follows the stored record (for a second save).
QFuture<bool> quickEditSave(QuickEditScreen screen, std::shared_ptr<OraScript> script, QString text);

// Completes when the dialog has closed (or was refused).
QFuture<void> openQuickEdit(QuickEditScreen screen);

// The prompter's Edit control and E key: the quick editor over a TeleprompterScreen, with its
// message bar and its session's stop (nothing for any other widget).
void openQuickEditOverPrompter(QWidget *screen, ProviderContainer &container);

// The quick editor of the prompter's Edit control and E key, shown over the given screen (by
// default openQuickEditOverPrompter); none leaves Edit disabled and E unbound.
using PrompterQuickEdit = std::function<void(QWidget *screen)>;
extern const Provider<PrompterQuickEdit> prompterQuickEditProvider;
