/*
 * Builds the three-button question in code and answers it through a future, so the caller is not
 * blocked while the dialog is open. Each button closes the dialog with its own result code, and
 * one handler on the finished signal turns that code into the answer. Any other way of closing
 * arrives there with a code outside the three and gives nothing.
 */
#include "library/ui/DiscardChangesDialog.h"

#include "core/AsyncSupport.h"
#include "core/ui/CancelFirstFocus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The texts belong to the script editor, which asked this first.
QString text(const char *source)
{
    // The source has to be a literal wrapped in QT_TRANSLATE_NOOP with this same context: lupdate
    // cannot see through this call, and a differing context would leave the text untranslated.
    return QCoreApplication::translate("ScriptEditorScreen", source);
}
} // namespace

QFuture<std::optional<DiscardChangesAnswer>> askDiscardChanges(QWidget *parent)
{
    Completer<std::optional<DiscardChangesAnswer>> answer;
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("discard-changes-dialog"));
    // Nothing else keeps a pointer to the dialog, so closing it is also what frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text(QT_TRANSLATE_NOOP("ScriptEditorScreen", "Discard changes?")));
    dialog->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog);
    // The dialogs' own margins: no button sits on the edge.
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *title = new QLabel(dialog->windowTitle(), dialog);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *message = new QLabel(
        text(QT_TRANSLATE_NOOP("ScriptEditorScreen",
                               "The script has been modified. Are you sure you want to discard your changes?")),
        dialog);
    message->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    auto *discard = new QPushButton(text(QT_TRANSLATE_NOOP("ScriptEditorScreen", "Discard")), dialog);
    discard->setObjectName(QStringLiteral("discard-changes-discard"));
    discard->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    auto *cancel = new QPushButton(text(QT_TRANSLATE_NOOP("ScriptEditorScreen", "Cancel")), dialog);
    cancel->setObjectName(QStringLiteral("discard-changes-cancel"));
    auto *save = new QPushButton(text(QT_TRANSLATE_NOOP("ScriptEditorScreen", "Save and Exit")), dialog);
    save->setObjectName(QStringLiteral("discard-changes-save"));
    buttons->addStretch(1);
    // The order here is the order on screen. The wider of hint and text plus 32 wins: a 90 pixel
    // label with a hint of 100 gets 122, with a hint of 130 it keeps 130.
    for (QPushButton *button : {discard, cancel, save}) {
        // Room on both sides of the words: the style's own hint leaves a longer label ("Save and
        // Exit") against the button's frame.
        button->setMinimumWidth(
            std::max(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(button->text()) + 32));
        buttons->addWidget(button);
    }
    column->addWidget(title);
    column->addWidget(message);
    column->addLayout(buttons);
    // The keys start on Cancel: discarding is never what Space or Enter does unasked.
    CancelFirstFocus::install(dialog, cancel);
    // The codes start above QDialog::Rejected (0) and QDialog::Accepted (1), so a dialog closed
    // with Esc cannot be taken for a button.
    constexpr int discardCode = 2, continueCode = 3, saveCode = 4;
    QObject::connect(discard, &QPushButton::clicked, dialog, [dialog] { dialog->done(discardCode); });
    // Cancel does not go through reject(): it is an explicit answer, continueEditing, whereas Esc
    // gives an empty one.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(continueCode); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog] { dialog->done(saveCode); });
    // The lambda holds its own copy of the completer, because the local one is gone by the time a
    // button is pressed.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) mutable {
        switch (result) {
        case discardCode:
            answer.complete(DiscardChangesAnswer::discard);
            break;
        case continueCode:
            answer.complete(DiscardChangesAnswer::continueEditing);
            break;
        case saveCode:
            answer.complete(DiscardChangesAnswer::saveAndExit);
            break;
        default:
            answer.complete(std::nullopt);
            break;
        }
    });
    // Returns at once, unlike exec(), which would run a nested event loop. The result comes later
    // through the handler above.
    dialog->open();
    return answer.future();
}
