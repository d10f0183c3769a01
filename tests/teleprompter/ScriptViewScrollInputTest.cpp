// The wheel, touchpad and thumb on the script view on their own: the notifications each hand
// sends (a drag carries drag details, momentum does not) and where the position ends.
#include "support/FakeClock.h"

#include "teleprompter/scriptview/ScriptViewScrollInput.h"

#include <gtest/gtest.h>

namespace {

// "start+" is a notification with drag details, "update-" one without.
QString notificationText(const ScrollNotification &n)
{
    // Anything that is neither start nor update is written as "end".
    const char *kind = n.kind == ScrollNotification::Kind::start    ? "start"
                       : n.kind == ScrollNotification::Kind::update ? "update"
                                                                    : "end";
    return QString::fromLatin1(kind) + (n.dragDetails ? u'+' : u'-');
}

// Each case feeds its events to a fresh position and input, then compares the notifications in
// order and the final offset.
TEST(ScriptViewScrollInput, EachHandSendsItsDrag)
{
    using Event = std::function<void(ScriptViewScrollInput &)>;
    const QPointF at(50, 60);
    struct Case {
        const char *name;
        std::vector<Event> events;
        QStringList notifications;
        double pixels;
    };
    // Wheel deltas add up, so the touchpad case ends at 30 + 20 = 50, while thumb offsets are
    // absolute, so 200 and then 150 end at 150. An update without its begin opens the drag itself.
    // The end after that closes it with details, and a further end has no drag left and carries
    // none.
    const std::vector<Case> cases = {
        {"wheel notch",
         {[&](ScriptViewScrollInput &in) { in.onWheel(Qt::NoScrollPhase, 120, at); }},
         {"start+", "update+", "end+"},
         120},
        {"touchpad with momentum",
         {[&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollBegin, 0, at); },
          [&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollUpdate, 30, at); },
          [&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollMomentum, 20, at); },
          [&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollEnd, 0, at); }},
         {"start+", "update+", "update-", "end+"},
         50},
        {"touchpad update without its begin",
         {[&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollUpdate, 30, at); },
          [&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollEnd, 0, at); },
          [&](ScriptViewScrollInput &in) { in.onWheel(Qt::ScrollEnd, 0, at); }},
         {"start+", "update+", "end+", "end-"},
         30},
        {"thumb drag",
         {[](ScriptViewScrollInput &in) { in.onThumbDrag(200, false); },
          [](ScriptViewScrollInput &in) { in.onThumbDrag(150, false); },
          [](ScriptViewScrollInput &in) { in.onThumbDrag(150, true); }},
         {"start+", "update+", "update+", "end+"},
         150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScheduler frames;
        ScriptScrollPosition position(frames, std::make_shared<FakeClock>());
        // The largest offset a case asks for is 200, below both numbers, so no expected result
        // depends on stopping at a limit.
        position.setExtent(1000, 400);
        QStringList seen;
        // The listener is set before the first event, because the start notification is part of
        // the expected list.
        position.setNotificationListener([&](const ScrollNotification &n) { seen << notificationText(n); });
        ScriptViewScrollInput input(position);
        for (const Event &event : c.events)
            event(input);
        EXPECT_EQ(seen, c.notifications);
        EXPECT_EQ(position.pixels(), c.pixels);
    }
}

} // namespace
