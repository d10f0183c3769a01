#pragma once
// The layer over the script before listening (what it shows: PrompterStartLayerContent): one
// widget in the prompter body at a time, replaced only when what it shows changes; a countdown
// tick only sets the new number.
#include "teleprompter/layout/ClearOfReadingLine.h"
#include "teleprompter/session/PrompterStartLayerContent.h"

#include <QFuture>

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CountdownOverlayView;
class FrameScheduler;

class PrompterStartLayer
{
public:
    using Action = std::function<void()>;

    // onCancel cancels a running start; onStart starts voice follow (the start control, Retry).
    PrompterStartLayer(QWidget *body, std::shared_ptr<FrameScheduler> frames, Action onCancel, Action onStart);

    // What the error card of a setup problem offers: opening the speech model's folder, and the
    // desktop's sound settings once canOpenSoundSettings answers true.
    void setSetupActions(std::function<void(const QString &)> openModelFolder,
                         std::function<QFuture<bool>()> canOpenSoundSettings, Action openSoundSettings);

    // True when the layer's widget was replaced (or removed): the caller places it again. An
    // error card the user put away is replaced by the start control until the next start.
    bool show(const PrompterStartLayerContent &requested);
    // The countdown and the progress views cover the area; the start control sits in its middle,
    // the error card beside the reading band's line when it is known (else in the middle).
    void place(const QRect &area, const std::optional<ReadingLineSpan> &line = std::nullopt);
    void raise();

    // Null while the layer shows nothing.
    QWidget *widget() const { return m_widget; }
    PrompterStartLayerKind kind() const { return m_shown.kind; }

private:
    void offerSoundSettings();

    QWidget *m_body;
    std::shared_ptr<FrameScheduler> m_frames;
    Action m_onCancel;
    Action m_onStart;
    std::function<void(const QString &)> m_openModelFolder;
    std::function<QFuture<bool>()> m_canOpenSoundSettings;
    Action m_openSoundSettings;
    QRect m_area;
    std::optional<ReadingLineSpan> m_line;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    PrompterStartLayerContent m_shown;
    // The failure whose card the user put away.
    std::optional<PrompterStartLayerContent> m_dismissed;
    QPointer<QWidget> m_widget;
    CountdownOverlayView *m_countdown = nullptr;
};
