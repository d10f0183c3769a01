#pragma once
// The root application of the main window: applies the light or dark theme and
// the UI language from the settings, and hosts the root navigator whose first
// page is the start-up gate.
#include "app/ui/StartupGate.h"
#include "core/Providers.h"
#include "core/ui/AppTheme.h"
#include "settings/AppSettings.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class AppLocalizations;
class Navigator;
class QVariantAnimation;

inline constexpr int themeAnimationMs = 200;

class MainApp : public QWidget, public AppThemeHolder
{
    Q_OBJECT
public:
    struct SystemPreferences {
        bool prefersDark = false;
        QStringList uiLanguages; // BCP 47, most preferred first
    };
    using SystemPreferencesSource = std::function<SystemPreferences()>;

    MainApp(ProviderContainer &container, StartupGate::StepsProvider steps, StartupGate::HomeBuilder buildHome,
            StartupGate::RunObserver postStartup = {}, SystemPreferencesSource system = {}, QWidget *parent = nullptr);

    StartupGate *gate() const { return m_gate; }
    Navigator *navigator() const { return m_navigator; }
    const AppTheme &theme() const { return m_theme; }
    const AppTheme &appTheme() const override { return m_theme; }
    bool isDarkTheme() const { return m_theme.colors.dark; }
    const AppLocalizations &localizations() const;
    // Jumps to the end of a running theme change.
    void finishThemeAnimation();
    // Re-reads the system's preferences (dark mode, languages) and re-applies.
    void refreshSystemPreferences();

    static SystemPreferences currentSystemPreferences();

signals:
    void themeApplied(bool dark);

private:
    void apply(const AppSettings &settings);
    void setThemePalette(const QPalette &palette);
    void restyle();

    ProviderContainer &m_container;
    ProviderSubscription m_settingsSubscription;
    SystemPreferencesSource m_system;
    AppTheme m_theme;
    bool m_themeApplied = false;
    QVariantAnimation *m_themeAnimation = nullptr;
    QPalette m_animationFrom;
    StartupGate *m_gate = nullptr;
    Navigator *m_navigator = nullptr;
};

// Every colour of every group interpolated linearly.
QPalette lerpPalette(const QPalette &from, const QPalette &to, double t);
