#pragma once
// The layer over the script before listening (what it shows: PrompterStartLayerContent): one
// widget in the prompter body at a time, replaced only when what it shows changes; a countdown
// tick only sets the new number.
#include "teleprompter/session/PrompterStartLayerContent.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class CountdownOverlayView;
class FrameScheduler;

class PrompterStartLayer
{
public:
    using Action = std::function<void()>;

    // onCancel cancels a running start; onStart starts voice follow (the start control, Retry).
    PrompterStartLayer(QWidget *body, std::shared_ptr<FrameScheduler> frames, Action onCancel, Action onStart);

    // True when the layer's widget was replaced (or removed): the caller places it again.
    bool show(const PrompterStartLayerContent &content);
    // The countdown and the progress views cover the area; the error card and the start control
    // sit in its middle.
    void place(const QRect &area);
    void raise();

    // Null while the layer shows nothing.
    QWidget *widget() const { return m_widget; }
    PrompterStartLayerKind kind() const { return m_shown.kind; }

private:
    QWidget *m_body;
    std::shared_ptr<FrameScheduler> m_frames;
    Action m_onCancel;
    Action m_onStart;
    PrompterStartLayerContent m_shown;
    QPointer<QWidget> m_widget;
    CountdownOverlayView *m_countdown = nullptr;
};
