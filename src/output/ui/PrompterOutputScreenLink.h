#pragma once
// A teleprompter screen's prompter output: its output coordinator, fed with the display state,
// the selected script's session id and title and the output settings; the output's commands run
// the screen's actions; the output's notices and the chrome's output controls; the picker; and
// the output closed once when the screen goes away. The prompting session holds one per screen
// through the teleprompter's PrompterOutputCoordinator interface.
#include "library/OraScript.h"
#include "output/DisplayStateSnapshotSource.h"
#include "output/OutputNotices.h"
#include "output/PrompterOutputMainCoordinator.h"
#include "teleprompter/session/PromptingSessionServices.h"

#include <QPointer>
#include <QWidget>

class OutputPickerLauncher;
class TeleprompterSession;

class PrompterOutputScreenLink final : public PrompterOutputCoordinator
{
public:
    using NoticeListener = PrompterOutputMainCoordinator::StatusListener;

    // For a prompting session: the coordinator takes the output channel of the container's engine
    // messenger, flushes on its frame scheduler and runs the session's actions; notices and the
    // picker go to screen.
    static std::shared_ptr<PrompterOutputScreenLink>
    createForSession(ProviderContainer &container, std::weak_ptr<TeleprompterSession> session, QWidget *screen);

    // Adds the notice listener to the coordinator's status.
    PrompterOutputScreenLink(std::shared_ptr<PrompterOutputMainCoordinator> coordinator, NoticeListener notice = {});
    ~PrompterOutputScreenLink() override;

    // Nothing without a coordinator or a selected script.
    void pushPrompterStateToOutput(const OutputSnapshotSource &state, const std::optional<OraScript> &script,
                                   const OutputSnapshotSettings &settings);
    // Closes the output once per screen (failures logged) and disposes the coordinator.
    void detachPrompterOutput();
    void resetFloatingFromPrompter() override;
    // A failure is logged and, while the screen is shown in a page, shown in its message area.
    void closeOutputFromPrompter(QWidget *screen) override;

    // PrompterOutputCoordinator: the display state with the container's script and settings.
    void pushPrompterStateToOutput(const PrompterDisplayState &state) override;
    void sendPrompterOutputLocale(const QString &appLanguage) override;
    // Once per screen; later calls give the first close's future.
    QFuture<void> closePrompterOutput() override;
    // Removes the notice and disposes the coordinator; closes nothing.
    void dispose() override;
    bool offersOutputControls() const override { return m_coordinator != nullptr; }
    PrompterOutputControlState outputControlState() const override;
    void setOutputControlListener(std::function<void()> listener) override { m_controlListener = std::move(listener); }
    void openOutputPicker(QWidget *screen) override;

    const std::shared_ptr<PrompterOutputMainCoordinator> &coordinator() const { return m_coordinator; }
    OutputPickerLauncher *pickerLauncher() const { return m_picker.get(); }

private:
    void onStatus(const PrompterOutputStatus &status);

    std::shared_ptr<PrompterOutputMainCoordinator> m_coordinator;
    int m_noticeListener = 0;
    std::optional<QFuture<void>> m_closeFuture;
    ProviderContainer *m_container = nullptr;
    std::weak_ptr<void> m_containerAlive;
    QPointer<QWidget> m_screen;
    OutputNoticeState m_notices;
    std::function<void()> m_controlListener;
    std::unique_ptr<OutputPickerLauncher> m_picker;
    ProviderSubscription m_clickThroughWatch;
    OutputSnapshotSourceBuilder m_sources;
};

// Makes every prompting session's output coordinator a PrompterOutputScreenLink.
ProviderOverride screenPrompterOutputOverride();
