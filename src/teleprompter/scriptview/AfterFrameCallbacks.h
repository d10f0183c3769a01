#pragma once
// Post-frame callbacks of one owner that never run once the owner has gone: the frame scheduler
// keeps a callback until its frame ends and cannot drop one.
//
//   AfterFrameCallbacks afterFrame(frames);       // a member of the owner
//   afterFrame.add([this] { measure(); });         // skipped if the owner is destroyed first
#include "core/FrameScheduler.h"

#include <functional>
#include <memory>

class AfterFrameCallbacks
{
public:
    explicit AfterFrameCallbacks(std::shared_ptr<FrameScheduler> frames) : m_frames(std::move(frames)) {}
    AfterFrameCallbacks(const AfterFrameCallbacks &) = delete;
    AfterFrameCallbacks &operator=(const AfterFrameCallbacks &) = delete;

    void add(std::function<void()> callback);
    // No frame is being built: work that would otherwise wait for the frame's end can run now.
    bool isIdleOrPostFrame() const;
    FrameScheduler &frames() const { return *m_frames; }

private:
    struct Alive {
    };
    std::shared_ptr<FrameScheduler> m_frames;
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
};
