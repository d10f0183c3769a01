#pragma once
// The output window's application: the root widget of the output engine. It binds the view
// channel, runs the ready handshake (three attempts 250 ms apart; each restart bumps the
// generation, which ends older loops), ticks the frame-pump watchdog every 2 s, speaks the
// locale the host sends (or the entry's), and shows the reading view, the start-up failure
// screen, the unsupported-language page, or nothing once the user closed the output.
#include "core/AppLocalizations.h"
#include "output/OutputFramePumpWatchdog.h"
#include "output/PrompterOutputViewChannel.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

class QStackedLayout;
class QTranslator;
class Timer;
class TimerScheduler;
class UiEngine;
class PrompterOutputView;
class OutputStartupFailureScreen;
class QLabel;

struct PrompterOutputAppConfig {
    QString channel = prompterOutputViewChannelName;
    int retryIntervalMs = 250;
    int attempts = 3;
    std::optional<QLocale> initialLocale;
    // The controls' auto-hide delay of the reading view.
    int controlsAutoHideDelayMs = 3000;
};

class PrompterOutputApp : public QWidget
{
    Q_OBJECT
public:
    PrompterOutputApp(UiEngine &engine, PrompterOutputAppConfig config, QWidget *parent = nullptr);
    ~PrompterOutputApp() override;

    // Replaces the configuration; another channel gets a new binding and a new handshake.
    void setConfig(const PrompterOutputAppConfig &config);
    void startOutputConnection();

    PrompterOutputViewChannel *binding() const { return m_binding.get(); }
    PrompterOutputStore *store() const { return m_binding ? m_binding->store().get() : nullptr; }
    std::exception_ptr startupError() const { return m_startupError; }
    bool isRetrying() const { return m_retrying; }
    bool isClosing() const { return m_closing; }
    int generation() const { return m_generation; }
    // The locale in effect: the host's once it sent one, else the initial one (none: the system's).
    std::optional<OutputLocaleCodes> effectiveLocale() const;
    bool isLocaleUnsupported() const;
    const AppLocalizations &language() const;
    // The page on show: the reading view, the failure screen, the unsupported page or the blank box.
    QWidget *currentPage() const;
    PrompterOutputView *readingView() const { return m_view; }
    OutputStartupFailureScreen *failureScreen() const { return m_failure; }

    // The failure screen's buttons.
    void retry();
    void closeOutput();
    void returnToOutputSelection();

private:
    void createBinding();
    void rebuild();
    void applyLanguage();
    void watchdogTick();
    QFuture<void> runHandshake(int generation, std::shared_ptr<PrompterOutputStore> store);

    UiEngine &m_engine;
    PrompterOutputAppConfig m_config;
    std::shared_ptr<TimerScheduler> m_timers;
    std::unique_ptr<PrompterOutputViewChannel> m_binding;
    std::exception_ptr m_startupError;
    bool m_retrying = false;
    bool m_closing = false;
    int m_generation = 0;
    std::unique_ptr<Timer> m_watchdogTimer;
    FramePumpMemory m_pumpMemory;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QTranslator *m_translator = nullptr;
    std::optional<AppUiLanguage> m_appliedLanguage;
    int m_localeListener = 0;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_blank = nullptr;
    QWidget *m_unsupported = nullptr;
    QLabel *m_unsupportedText = nullptr;
    OutputStartupFailureScreen *m_failure = nullptr;
    PrompterOutputView *m_view = nullptr;
};
