#pragma once
// A script view over the real voice-follow controller with scripted alignment workers, fake
// time and frames pumped by hand; screenshots go to build/screenshots/.
#include "core/FrameSchedulerProvider.h"
#include "support/Screenshots.h"
#include "support/teleprompter/FollowTestSupport.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/scriptview/ui/DynamicTextView.h"

#include <QImage>
#include <gtest/gtest.h>

using followtest::FollowHarness;
using followtest::FollowHarnessOptions;

class ScriptViewHarness
{
public:
    explicit ScriptViewHarness(FollowHarnessOptions options = {}) : follow(options)
    {
        frames = follow.read(frameSchedulerProvider);
        driver = std::make_unique<ManualFrameDriver>(*frames);
    }
    ~ScriptViewHarness()
    {
        view.reset();
        driver.reset();
    }

    // Loads the script and shows it in a view of the given size.
    void open(const QString &text, QSize size = QSize(1000, 800), ScriptViewInputs inputs = {})
    {
        if (!text.isEmpty())
            follow.start(text);
        view = std::make_unique<DynamicTextView>(*follow.container, inputs);
        view->resize(size);
        view->show();
        settle();
    }
    ScriptViewModel &model() { return view->model(); }
    std::shared_ptr<VoiceFollowController> controller() { return follow.controller(); }
    template<class P>
    typename P::ValueType read(const P &provider)
    {
        return follow.read(provider);
    }
    template<class T>
    void set(const StateProvider<T> &provider, T value)
    {
        follow.container->notifier(provider)->setState(std::move(value));
    }
    void listen(bool on)
    {
        set(speechRecognitionStateProvider, on ? SpeechRecognitionState::listening : SpeechRecognitionState::idle);
    }
    // A speech result the controller publishes.
    void speak(const VisualFocusState &focus)
    {
        controller()->focus().publishVisualFocus(focus, VisualFocusUpdateSource::speechAdvance);
    }

    // Moves time by ms (timers due on the way fire) and runs one frame if one is wanted.
    void frame(int ms = 16)
    {
        follow.timers->advanceMs(ms);
        driver->pump(qint64(ms) * 1000);
    }
    void elapse(int ms)
    {
        for (int done = 0; done < ms; done += 16)
            frame(std::min(16, ms - done));
    }
    void settle(int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames && frames->hasScheduledFrame(); ++i)
            frame();
        follow.timers->advanceMs(0);
    }

    QImage screenshot(const QString &name) { return saveScreenshot(view.get(), name); }

    FollowHarness follow;
    std::shared_ptr<FrameScheduler> frames;
    std::unique_ptr<ManualFrameDriver> driver;
    std::unique_ptr<DynamicTextView> view;
};

// Pixels of the image whose colour lies within tolerance of the colour, and their bounds.
struct ColourHits {
    int count = 0;
    QRect bounds;
};
inline ColourHits findColour(const QImage &image, const QColor &colour, int tolerance = 24, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    ColourHits hits;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                ++hits.count;
                hits.bounds = hits.bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return hits;
}
