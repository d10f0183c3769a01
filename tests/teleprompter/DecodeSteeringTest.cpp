// Decode-profile steering: which profile, why, and the fall back to normal after quiet.
#include "support/LogCapture.h"
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

struct Steering {
    explicit Steering(const QString &language = QStringLiteral("en-US")) : h({.speechLanguage = language})
    {
        h.start(englishScript(500));
        controller = h.controller();
    }
    // Joins profile and reason so that one comparison covers both. The choice is made in its own
    // statement first, because the reason read afterwards describes the latest choice.
    QString choice()
    {
        const RealtimeDecodeProfile profile = controller->steering().chooseDecodeProfile();
        return enumName(profile) + QLatin1Char(' ') + controller->steering().decodeProfileReason();
    }
    FollowHarness h;
    std::shared_ptr<VoiceFollowController> controller;
};

TEST(DecodeSteeringTest, TheRulesDecideInOrder)
{
    {
        // Each block builds its own Steering, so speech, failures and drags from one case cannot
        // colour the next.
        Steering s;
        EXPECT_EQ(s.choice(), QStringLiteral("normal idle"));
        s.controller->onSpeechActivity(true);
        s.h.timers->advanceMs(1000);
        EXPECT_EQ(s.choice(), QStringLiteral("responsive vadActive"));
        // Speech is still active here, so this shows that dragging outranks it.
        s.controller->setUserDragging(true);
        EXPECT_EQ(s.choice(), QStringLiteral("normal userDragging"));
    }
    {
        Steering s; // one failed reply after speech went quiet
        s.controller->onSpeechActivity(true);
        // 2100 ms gets past the two seconds for which a report of silence is ignored, so the next
        // call does end the activity.
        s.h.timers->advanceMs(2100);
        s.controller->onSpeechActivity(false);
        EXPECT_FALSE(s.controller->steering().vadActive());
        s.h.timers->advanceMs(1000);
        // A failed reply would normally ask for a responsive catch-up, as the next block shows.
        // After a silence signal it is held back, and the reason still records the failure count.
        s.h.answerNext(replyOf(1, {0, 0, 48, 500}, false, QStringLiteral("no_path")));
        EXPECT_EQ(s.choice(), QStringLiteral("normal idle(vadSilenceBlocked:failures=1)"));
    }
    {
        Steering s; // one failed reply without any silence signal
        s.h.answerNext(replyOf(1, {0, 0, 48, 500}, false, QStringLiteral("no_window")));
        s.h.timers->advanceMs(1300);
        EXPECT_EQ(s.choice(), QStringLiteral("responsive catchUp(consecutiveFailures=1)"));
    }
    {
        Steering s; // a manual viewport with two requests outstanding
        // The catch-up reason names both of its triggers: a viewport the reader scrolled by hand,
        // and two observations left unanswered, which make the backlog 2. Both have to be in place
        // before the choice is read.
        s.controller->updateViewport(300, 400, ViewportCharRangeSource::rendered, 0.0);
        s.controller->onManualScroll(true);
        drainEvents();
        s.controller->ingestObservationForAlignment(observationOf(QStringLiteral("a"), 1));
        s.controller->ingestObservationForAlignment(observationOf(QStringLiteral("a b"), 2, 32000));
        drainEvents();
        s.h.timers->advanceMs(3000);
        EXPECT_EQ(s.controller->session().actorBacklog(), 2);
        EXPECT_EQ(s.choice(), QStringLiteral("responsive catchUp(manualViewport,v2ActorBacklog)"));
    }
    {
        Steering s; // three steady English advances with no backlog
        // The replies lock 10, 20 and 30, each predicting 48 characters ahead. With that steady
        // progress the profile stays normal even though speech is then reported active.
        for (int i = 1; i <= 3; ++i)
            s.h.answerNext(replyOf(i, {i * 10, i * 10, i * 10 + 48, 500}));
        s.controller->onSpeechActivity(true);
        EXPECT_EQ(s.choice(), QStringLiteral("normal stableEnglishLocal"));
    }
}

TEST(DecodeSteeringTest, TheEnglishBoostsNeedExactlyUnitedStatesEnglish)
{
    // The boost after a sync goes to en-US and not to plain en, so the language tag is compared
    // whole and not by its prefix. By 2300 ms it has worn off, and both languages give the same
    // answer.
    struct Case {
        const char *language;
        const char *afterSync;
    } cases[] = {{"en-US", "responsive englishMatchBoost"}, {"en", "normal idle"}};
    for (const Case &c : cases) {
        Steering s(QString::fromLatin1(c.language));
        s.controller->syncToCharIndex(100);
        drainEvents();
        EXPECT_EQ(s.choice(), QString::fromLatin1(c.afterSync)) << c.language;
        s.h.timers->advanceMs(2300);
        EXPECT_EQ(s.choice(), QStringLiteral("normal idle"));
    }
}

TEST(DecodeSteeringTest, SpeechActivityDropsOnlyAfterTwoSeconds)
{
    Steering s;
    s.controller->onSpeechActivity(true);
    // The first report of silence comes 1500 ms after speech began and is ignored; the second
    // comes at 2500 ms and takes effect. Short gaps between words therefore don't switch the
    // activity off.
    s.h.timers->advanceMs(1500);
    s.controller->onSpeechActivity(false);
    EXPECT_TRUE(s.controller->steering().vadActive());
    s.h.timers->advanceMs(1000);
    s.controller->onSpeechActivity(false);
    EXPECT_FALSE(s.controller->steering().vadActive());
}

TEST(DecodeSteeringTest, QuietSpeechFallsBackToNormalAfterThreeSeconds)
{
    Steering s;
    LogCapture debug;
    auto speech = s.h.read(speechProvider);
    s.controller->onSpeechActivity(true);
    s.h.timers->advanceMs(1000);
    // One second into the speech an explicit retune switches to responsive. The steering's own
    // profile and the one requested from the speech side are checked together, as they must not
    // drift apart.
    s.controller->steering().retuneDecodeProfile();
    EXPECT_EQ(s.controller->steering().currentDecodeProfile(), RealtimeDecodeProfile::responsive);
    EXPECT_EQ(speech->requestedDecodeProfile(), RealtimeDecodeProfile::responsive);
    // With the first second this makes 3000 ms since the last speech report, the idle time given
    // in the log line. No retune is called here: the fallback runs from a timer.
    s.h.timers->advanceMs(2000);
    EXPECT_EQ(s.controller->steering().currentDecodeProfile(), RealtimeDecodeProfile::normal);
    EXPECT_EQ(speech->requestedDecodeProfile(), RealtimeDecodeProfile::normal);
    EXPECT_EQ(debug.count(QStringLiteral("[解码profile切换][tuning=balanced] responsive -> normal "
                                         "reason=autoNormalFallback(idleAfter=3000ms)[tuning=balanced]")),
              1);
    // The same decision again sends nothing.
    const int switches = debug.count(QStringLiteral("[解码profile切换]"));
    s.controller->steering().retuneDecodeProfile();
    s.controller->steering().retuneDecodeProfile();
    EXPECT_EQ(debug.count(QStringLiteral("[解码profile切换]")), switches);
}

} // namespace
