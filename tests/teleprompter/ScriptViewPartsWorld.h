/*
 * Builds the text, layout and scroll parts that the script view tests share, and lets a test step
 * them through time by hand. The constructor lays out 60 paragraphs once, so a test starts with
 * geometry in place. The parts share one clock, one timer scheduler and one frame scheduler from
 * the follow harness, so advancing time in one place moves them together. A test changes provider
 * state or calls a part, then runs a frame to let deferred work happen and checks the result.
 */
#pragma once
// The script view's parts without the view: a laid-out English script in an 800 x 600 view over
// its own scroll position, the real voice-follow controller, fake time and frames pumped by hand.
#include "core/FrameSchedulerProvider.h"
#include "support/teleprompter/FollowTestSupport.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/scriptview/ScriptViewFollowScroll.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"

#include "language/ParagraphBreaks.h"

#include <gtest/gtest.h>

class ScriptViewPartsWorld
{
public:
    ScriptViewPartsWorld()
    {
        QString text;
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("Paragraph %1 tells of the garden, the neighbours who kept it and the harvest "
                                   "they shared at the end of a long season.\n")
                        .arg(i);
        // Drops the last line feed, so the text ends with the full stop of paragraph 59.
        text.chop(1);
        content = ScriptContent{text, {}, paragraphBreaksFromText(text)};
        style.fontSize = 32;
        frames = follow.read(frameSchedulerProvider);
        driver = std::make_unique<ManualFrameDriver>(*frames);
        position = std::make_unique<ScriptScrollPosition>(*frames, follow.clock);
        // The controller is attached before the follow scroll that is handed it gets built.
        scroll->attach(position.get());
        layout = std::make_unique<ScriptViewLayout>(
            *position, follow.timers,
            std::make_shared<ScriptTextLayoutCache>(follow.clock, std::make_shared<ScriptLayoutDiagnostics>()),
            diagnostics, [] {});
        layout->setViewportSize(QSizeF(800, 600));
        layout->layOut({content, style, true, PrompterLayoutSpec{},
                        buildHighlightSpans(style, content, VisualFocusState{}, true, QStringLiteral("en-US"))},
                       0);
        followScroll = std::make_unique<ScriptViewFollowScroll>(
            *follow.container, *layout,
            ScriptViewFollowScroll::Services{scroll, frames, follow.timers, follow.clock, follow.controller()},
            diagnostics, [] { return qint64(0); });
        followScroll->prepare(style);
    }
    ~ScriptViewPartsWorld()
    {
        // Reverse order of construction: the follow scroll refers to the layout and the layout to
        // the position. The detach comes last but while the position is still alive, since members
        // are destroyed after this body.
        followScroll.reset();
        layout.reset();
        scroll->detach(position.get());
    }

    template<class T>
    void set(const StateProvider<T> &provider, T value)
    {
        follow.container->notifier(provider)->setState(std::move(value));
    }
    // Moves time by ms (timers due on the way fire) and runs one frame if one is wanted.
    void frame(int ms = 16)
    {
        // Timers fire before the frame, so work that a due timer schedules can run in the same
        // call. The pump takes microseconds, hence the factor of 1000.
        follow.timers->advanceMs(ms);
        driver->pump(qint64(ms) * 1000);
    }
    qint64 nowMicros() const { return follow.clock->monotonicMicros(); }
    // The first character of the paragraph, as an anchor.
    qint64 paragraphStart(int paragraph) const
    {
        // With single-digit numbers a paragraph takes 117 characters including its line feed, so
        // paragraph 3 starts at 351. A number outside 0 to 59 is not found and gives -1.
        return content.rawText.indexOf(QStringLiteral("Paragraph %1 ").arg(paragraph));
    }

    followtest::FollowHarness follow;
    ScriptContent content;
    PrompterTextStyle style;
    std::shared_ptr<FrameScheduler> frames;
    std::unique_ptr<ManualFrameDriver> driver;
    std::shared_ptr<ScrollController> scroll = std::make_shared<ScrollController>();
    std::unique_ptr<ScriptScrollPosition> position;
    ScriptViewDiagnostics diagnostics;
    std::unique_ptr<ScriptViewLayout> layout;
    std::unique_ptr<ScriptViewFollowScroll> followScroll;
};
