#pragma once
// The page where one prompting session lives: the script large on black, framed by the status
// and transport bars, with the countdown, the start controls and the status layers over it.
// Until its script is ready to show it shows a progress indicator. It owns the session, draws what
// the session holds, and sends every control, key, menu command and output command to the
// session's actions. It never pops itself: the session's exit closes the page.
//
//   auto *screen = new TeleprompterScreen(container);
//   navigator->push(screen, u"teleprompter"_s);
//   navigator->setPopGuard(screen, [screen] { return screen->handleMaybePop(); });
#include "core/MenuCommandHandlers.h"
#include "core/Providers.h"
#include "teleprompter/ScreenChromeInputs.h"
#include "teleprompter/layout/ClearOfReadingLine.h"
#include "teleprompter/session/TeleprompterSession.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class ArrowKeyScrollScope;
class DesktopPrompterChrome;
class DesktopShortcutScope;
class DynamicTextView;
class FollowDebugPanel;
class ListeningDot;
class PrompterKeyHint;
class PrompterStartLayer;
class PrompterStatusMarks;
class QStackedLayout;

struct TeleprompterScreenEnvironment {
    const Clock *clock = nullptr;     // appClock() when null
    TimerScheduler *timers = nullptr; // Qt timers of the screen when null
    KeepAwakeApply keepAwake;         // the screen saver service when empty
    // Whether an assistive technology is active; QAccessible::isActive() when empty.
    std::function<bool()> assistiveTechnology;
};

class TeleprompterScreen : public QWidget, public TeleprompterSessionHost
{
    Q_OBJECT
public:
    explicit TeleprompterScreen(ProviderContainer &container, TeleprompterScreenEnvironment environment = {},
                                QWidget *parent = nullptr);
    ~TeleprompterScreen() override;

    TeleprompterSession &session() { return *m_session; }
    bool isPrepared() const { return m_session->isPrepared(); }
    // The navigator's back: starts the exit, which closes the page; the pop itself is refused.
    bool handleMaybePop();
    bool isClosing() const { return m_closing; }

    // The screen's actions.
    void toggleVoiceFollow();
    void exitPrompterSession();
    void handleEscapeCommand();
    void handleDesktopEscape();
    void togglePrompterControls();
    void setPrompterControlsVisible(bool visible);
    void revealPrompterControls();
    void openSettingsFromPrompter();
    void stepPrompterFont(int direction);
    void rewindPrompter();
    void openQuickEdit();

    // What the screen hands its chrome and the menu bar now.
    DesktopPrompterChromeInputs chromeInputs() const;
    MenuCommandHandlers menuCommandHandlers() const;
    QString statusText() const;
    QString titleText() const;
    QStringList debugLines() const;

    DesktopPrompterChrome *chrome() const { return m_chrome; }
    DynamicTextView *scriptView() const { return m_scriptView; }
    DesktopShortcutScope *shortcutScope() const { return m_shortcutScope; }
    QWidget *body() const { return m_body; }
    // The start layer's current widget; null while it shows nothing.
    QWidget *startStateWidget() const;
    QWidget *mirrorBadge() const;
    ListeningDot *listeningDot() const;
    PrompterKeyHint *keyHint() const;
    QWidget *debugPanel() const;
    QWidget *topPill() const;

    // TeleprompterSessionHost
    bool isMounted() const override { return !m_disposed; }
    void showSnack(const PrompterSnack &snack) override;
    void hideSnack() override;
    QFuture<bool> showMicrophoneExplanationDialog(const QString &purpose) override;
    QFuture<bool> confirmStopRecording() override;
    void closeRoute() override;
    void showPrompter() override;

signals:
    // The chrome inputs, the layers and the menu record were brought up to date.
    void rebuilt();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPrompter();
    void installWatchers();
    void rebuild();
    void rebuildStartLayer();
    void updateDebugPanel();
    void layoutBody();
    // Where the reading band's line is on the body, so the start layer's card leaves it in sight.
    std::optional<ReadingLineSpan> readingLineSpan() const;
    void registerMenuCommands();
    void onApplicationStateChanged();

    ProviderContainer &m_container;
    TeleprompterScreenEnvironment m_environment;
    std::unique_ptr<TimerScheduler> m_ownTimers;
    TimerScheduler *m_timers;
    std::shared_ptr<TeleprompterSession> m_session;
    std::vector<ProviderSubscription> m_watchers;
    int m_startListener = 0;
    double m_buildFontSize = 32;
    bool m_builtCanRewind = false;
    bool m_disposed = false;
    bool m_closing = false;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_loading = nullptr;
    DesktopShortcutScope *m_shortcutScope = nullptr;
    ArrowKeyScrollScope *m_arrowScope = nullptr;
    DesktopPrompterChrome *m_chrome = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_scriptArea = nullptr;
    DynamicTextView *m_scriptView = nullptr;
    FollowDebugPanel *m_debugPanel = nullptr;
    std::unique_ptr<PrompterStatusMarks> m_marks;
    std::unique_ptr<PrompterStartLayer> m_startLayer;
};
