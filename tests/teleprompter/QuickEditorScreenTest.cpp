// The quick editor from the prompter: the Edit control and the E key open it over the screen at
// the script's text; during a recording the prompter's message bar refuses.
#include "support/teleprompter/TeleprompterScreenTestSupport.h"

#include "library/ui/QuickScriptEditor.h"
#include "recording/VideoRecordingNotifier.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"

#include <QApplication>
#include <QTextEdit>

using namespace screentest;

namespace {

// Returns the visible quick editor, or null. The dialog is a top-level window even though it has a
// parent, so it is looked up through the application. Hidden dialogs are skipped, so one that is
// closed but not yet deleted counts as not open.
QuickScriptEditorDialog *openEditor()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QuickScriptEditorDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Searches all labels below root for exactly this text. A hidden label doesn't count.
bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

} // namespace

TEST(QuickEditorFromPrompter, EditAndTheEKeyOpenTheEditorOverTheScreen)
{
    ScreenHarness h;
    TeleprompterScreen *screen = h.open();
    ASSERT_TRUE(screen);
    auto *edit = h.find<PrompterIconButton>(QStringLiteral("desktop-prompter-edit"));
    ASSERT_TRUE(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    h.settle();
    QuickScriptEditorDialog *editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), screen);
    EXPECT_EQ(editor->field()->toPlainText(), englishDemo().content);
    // Nothing was typed, so the editor should close without a question. It has to be gone before
    // the key press, or openEditor() could find this one again.
    editor->requestClose();
    h.settle();
    EXPECT_FALSE(openEditor());

    h.key(Qt::Key_E);
    editor = openEditor();
    ASSERT_TRUE(editor);
    editor->requestClose();
    h.settle();
}

TEST(QuickEditorFromPrompter, RecordingKeepsTheEditorClosedWithAMessage)
{
    ScreenHarness h;
    TeleprompterScreen *screen = h.open();
    ASSERT_TRUE(screen);
    // Only the provider's state is set; no capture runs.
    h.session.container->notifier(videoRecordingProvider)
        ->setState(copyRecordingState({}, VideoRecordingStatus::recording));
    // Called directly instead of through the button, so the refusal itself is tested and not
    // whether the control is enabled.
    screen->openQuickEdit();
    h.settle();
    EXPECT_FALSE(openEditor());
    EXPECT_TRUE(showsText(&h.navigator, QStringLiteral("录制中暂时不能编辑文稿")));
}
