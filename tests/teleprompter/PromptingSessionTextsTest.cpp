// The session's texts in the four UI languages: the failed-follow message, the mirror labels.
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "core/AppLocalizations.h"
#include "teleprompter/chrome/MirrorModeLabel.h"

using namespace sessiontest;

namespace {

// A row checks two things under its language: the message shown when the alignment actor fails,
// and the label of the vertical mirror. A final part checks that an unmounted host gets no
// message.
TEST(PromptingSessionTexts, FollowFailureAndMirrorLabelsInEachLanguage)
{
    struct Case {
        // A reference, so the table points at the shared localization instances and copies none of
        // them.
        const AppLocalizations &l10n;
        const char *failed;
        const char *vertical;
    } cases[] = {
        {EnglishLocalizations::instance(), "Voice following stopped. Reopen the prompter to try again.",
         "Script: vertical mirror"},
        {SimplifiedChineseLocalizations::instance(), "语音跟随已停止，请重新进入提词器后重试。", "台词：上下镜像"},
        {TraditionalChineseLocalizations::instance(), "語音跟隨已停止，請重新進入提詞器後重試。", "台詞：上下鏡像"},
        {JapaneseLocalizations::instance(), "音声追従が停止しました。プロンプターを開き直して再試行してください。",
         "台本：上下反転"},
    };
    SessionHarness h;
    FakeHost host;
    auto session = h.open(host);
    h.settle();
    for (const Case &c : cases) {
        // The language changes while the session stays open. The failure text must therefore be
        // looked up when the failure happens; a text fixed at opening would fail from the second
        // row on.
        ASSERT_TRUE(installAppTranslator(c.l10n));
        host.snacks.clear();
        // The previous row left the state at failed. Going through ready first makes failed a real
        // change again.
        h.container->notifier(alignmentActorHealthProvider)->setState(AlignmentActorHealth::ready);
        h.container->notifier(alignmentActorHealthProvider)->setState(AlignmentActorHealth::failed);
        EXPECT_EQ(host.snackTexts(), QStringList{QString::fromUtf8(c.failed)});
        EXPECT_EQ(mirrorModeLabel(TextMirrorMode::vertical), QString::fromUtf8(c.vertical));
    }
    // Leaves English installed, so later tests in the same process don't inherit the last row's
    // Japanese.
    installAppTranslator(EnglishLocalizations::instance());
    host.mountedFlag = false; // an unmounted screen shows nothing
    host.snacks.clear();
    h.container->notifier(alignmentActorHealthProvider)->setState(AlignmentActorHealth::ready);
    h.container->notifier(alignmentActorHealthProvider)->setState(AlignmentActorHealth::failed);
    EXPECT_TRUE(host.snacks.isEmpty());
}

} // namespace
