/*
 * Opens an editor for the selected script over the prompter, with the caret near the place being
 * read, and stores the edited text. openQuickEdit() is a coroutine that takes its snapshot of
 * script, focus and viewport, builds the dialog and then waits until it closes. Saving runs
 * separately through quickEditSave(), which stops listening, updates the script and reloads it for
 * alignment, in that order. The screen is reached through callbacks that check whether it still
 * exists, because it can go away while a coroutine is suspended.
 */
#include "teleprompter/ui/QuickEdit.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "core/ui/MenuCommandRegistry.h"
#include "library/QuickEditText.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/ui/QuickScriptEditor.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/ui/TeleprompterScreen.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>
#include <stdexcept>

namespace {

// Callers wrap their literals in QT_TRANSLATE_NOOP with the same context as here; with a different
// one the lookup would miss and return the source text.
QString text(const char *source)
{
    return QCoreApplication::translate("QuickEdit", source);
}

} // namespace

qint64 quickEditStartIndex(const VisualFocusState &focus, const QString &text,
                           const std::optional<ViewportCharRange> &viewport)
{
    if (text.isEmpty())
        return 0;
    // A partialEndIndex below 1 means there is no reading position, and the viewport decides
    // instead.
    if (focus.partialEndIndex >= 1)
        return QuickEdit::sentenceStartBefore(focus.partialEndIndex, text);
    if (viewport && viewport->startCharIndex < viewport->endCharIndex) {
        // Half the range is rounded to the nearest index, halves upwards: 100 to 205 gives 100 +
        // 53 = 153. This position is used as it is, without moving to a sentence start.
        const qint64 middle =
            viewport->startCharIndex + std::llround(double(viewport->endCharIndex - viewport->startCharIndex) / 2.0);
        // The viewport may reach past this text: with 120 characters, 153 becomes 120, the
        // position after the last one.
        return std::clamp<qint64>(middle, 0, text.size());
    }
    return 0;
}

std::optional<qint64> quickEditAnchorIndex(const VisualFocusState &focus, const QString &text,
                                           const std::optional<ViewportCharRange> &viewport)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 index = focus.partialEndIndex;
    if (index < 1) {
        if (!viewport || viewport->startCharIndex >= viewport->endCharIndex)
            return std::nullopt;
        // Uses the top of the viewport, not its middle as the caret does, and then goes back to a
        // sentence start. With no usable viewport there is no anchor at all, where the caret falls
        // back to 0.
        index = viewport->startCharIndex;
    }
    return QuickEdit::sentenceStartBefore(index, text);
}

// The parameters are taken by value because the coroutine goes on using them after it suspends,
// when the caller's references may be gone.
QFuture<bool> quickEditSave(QuickEditScreen screen, std::shared_ptr<OraScript> script, QString text)
{
    const QString content = text.trimmed();
    const ProviderContainerHandle container = screen.container;
    if (container->read(speechRecognitionStateProvider) == SpeechRecognitionState::listening) {
        // Listening has to end before the text changes under it. An error here fails the save
        // before the script is touched.
        const auto stopping = screen.requestStopRecognition(QStringLiteral("quick_edit_save"), false);
        const std::optional<QString> error = co_await stopping;
        if (error)
            throw std::runtime_error(error->toStdString());
    }
    const std::optional<OraScript> updated =
        container->read(scriptActionsProvider)->updateScriptContent(script->id, content);
    if (!updated)
        throw std::runtime_error("script_not_found");
    *script = *updated;
    {
        // Voice follow gets the content returned by the update, not the editor's text. If loading
        // fails, the future fails too, although the script has already been updated.
        const auto loading = container->read(voiceFollowControllerProvider)->loadScriptForAlignment(updated->content);
        co_await loading;
    }
    co_return true;
}

QFuture<void> openQuickEdit(QuickEditScreen screen)
{
    const ProviderContainerHandle container = screen.container;
    const std::optional<OraScript> selected = container->read(selectedScriptProvider);
    const VideoRecordingStatus recording = container->read(videoRecordingProvider).status;
    VisualFocusState focus = container->read(renderedFocusNotifier)->value();
    // The rendered focus wins as soon as one of its three indexes is set; only when all are below
    // 1 is the provider's focus used.
    if (focus.lockedCharIndex < 1 && focus.partialEndIndex < 1 && focus.predictedCharIndex < 1)
        focus = container->read(visualFocusProvider);
    const std::shared_ptr<VoiceFollowController> follow = container->read(voiceFollowControllerProvider);
    const std::optional<ViewportCharRange> viewport = follow->currentViewport();

    if (!selected) {
        screen.showSnackMessage(text(QT_TRANSLATE_NOOP("QuickEdit", "No script selected")));
        co_return;
    }
    if (recording == VideoRecordingStatus::preparing || isVideoRecordingActive(recording) ||
        recording == VideoRecordingStatus::saving) {
        screen.showSnackMessage(QStringLiteral("录制中暂时不能编辑文稿"));
        co_return;
    }

    // Serves only as a unique address that identifies this registration; the value 0 is not read.
    // It lives in the coroutine until the commands are unregistered.
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<MenuCommandRegistry> registry = container->notifier(menuCommandRegistryProvider);
    std::exception_ptr failure;
    try {
        const QString content = selected->content;
        QuickScriptEditorOptions config;
        config.initialText = content;
        config.initialSelection = quickEditStartIndex(focus, content, viewport);
        config.anchorIndex = quickEditAnchorIndex(focus, content, viewport);
        config.headerTitle = text(QT_TRANSLATE_NOOP("QuickEdit", "Edit Script"));
        config.fieldLabel = text(QT_TRANSLATE_NOOP("QuickEdit", "Content"));
        config.cancelLabel = text(QT_TRANSLATE_NOOP("QuickEdit", "Cancel"));
        config.saveLabel = text(QT_TRANSLATE_NOOP("QuickEdit", "Save"));
        auto script = std::make_shared<OraScript>(*selected);
        // The closure shares one script object with quickEditSave(), which overwrites it after an
        // update, so a second save from the same dialog starts from the updated script.
        config.onSave = [screen, script](const QString &edited) { return quickEditSave(screen, script, edited); };

        QPointer<QuickScriptEditorDialog> dialog = new QuickScriptEditorDialog(config, screen.widget);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        MenuCommandHandlers handlers = MenuCommandHandlers::empty();
        // The command stays registered until the coroutine resumes, by which time the dialog may
        // be deleted, hence the QPointer check.
        handlers.onSave = [dialog] {
            if (dialog)
                dialog->saveQuickEdit();
        };
        registry->registerMenuCommands(owner.get(), handlers, dialog);
        Completer<void> closed;
        QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) mutable { closed.complete(); });
        // Deleted without closing (its screen went first): the wait ends all the same.
        QObject::connect(dialog, &QObject::destroyed, [closed]() mutable { closed.complete(); });
        dialog->open();
        const auto waiting = closed.future();
        // The coroutine is suspended here for as long as the editor is open. Afterwards the dialog
        // may no longer exist, so nothing below uses it.
        co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Placed after the catch so that it runs on success and on failure alike; otherwise the
    // registry would keep handlers for a closed editor.
    registry->unregisterMenuCommands(owner.get());
    if (failure)
        screen.showSnackMessage(QStringLiteral("保存失败: ") + errorText(failure));
}

void openQuickEditOverPrompter(QWidget *widget, ProviderContainer &container)
{
    auto *prompter = qobject_cast<TeleprompterScreen *>(widget);
    if (!prompter)
        return;
    QPointer<TeleprompterScreen> guard = prompter;
    QuickEditScreen screen;
    screen.widget = prompter;
    screen.container = &container;
    screen.showSnackMessage = [guard](const QString &message) {
        if (guard)
            guard->showSnack(PrompterSnack{message, {}, {}});
    };
    // Without a screen this returns a finished future with no error, so a save under way goes on
    // to store the text instead of failing.
    screen.requestStopRecognition = [guard](const QString &reason, bool keepHighlight) {
        if (!guard)
            return readyFuture(std::optional<QString>());
        return guard->session().requestStopRecognition(reason, keepHighlight);
    };
    openQuickEdit(std::move(screen));
}

// The function it provides keeps a plain pointer to the container and must not be called once that
// container is gone.
const Provider<PrompterQuickEdit> prompterQuickEditProvider(
    [](ProviderRef &ref) -> PrompterQuickEdit {
        ProviderContainer *container = &ref.container();
        return [container](QWidget *screen) { openQuickEditOverPrompter(screen, *container); };
    },
    "prompterQuickEditProvider");
