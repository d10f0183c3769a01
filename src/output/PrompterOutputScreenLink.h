#pragma once
// The teleprompter screen's side of its output coordinator: pushes the display state with the
// selected script's session id and title, closes the output once when the screen goes away, and
// runs the chrome's reset and close buttons. The prompting session holds one per screen.
#include "library/OraScript.h"
#include "output/PrompterOutputMainCoordinator.h"

#include <QPointer>
#include <QWidget>

class PrompterOutputScreenLink
{
public:
    using NoticeListener = PrompterOutputMainCoordinator::StatusListener;

    // Adds the notice listener to the coordinator's status.
    PrompterOutputScreenLink(std::shared_ptr<PrompterOutputMainCoordinator> coordinator, NoticeListener notice = {});
    ~PrompterOutputScreenLink();

    // Nothing without a coordinator or a selected script.
    void pushPrompterStateToOutput(const OutputSnapshotSource &state, const std::optional<OraScript> &script,
                                   const OutputSnapshotSettings &settings);
    // Removes the notice, closes the output once per screen and disposes the coordinator.
    void detachPrompterOutput();
    void resetFloatingFromPrompter();
    // A failure is logged and, while the screen is shown in a page, shown in its message area.
    void closeOutputFromPrompter(QWidget *screen);

    const std::shared_ptr<PrompterOutputMainCoordinator> &coordinator() const { return m_coordinator; }

private:
    std::shared_ptr<PrompterOutputMainCoordinator> m_coordinator;
    int m_noticeListener = 0;
    std::optional<QFuture<void>> m_closeFuture;
};
