#include "app/ui/MainApp.h"

#include "core/AppLocalizations.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/Navigator.h"
#include "settings/SettingsStore.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QVBoxLayout>
#include <QVariantAnimation>

MainApp::SystemPreferences MainApp::currentSystemPreferences()
{
    // systemPrefersDarkTheme() is first called before any theme is applied.
    return SystemPreferences{systemPrefersDarkTheme(), QLocale::system().uiLanguages()};
}

MainApp::MainApp(ProviderContainer &container, StartupGate::StepsProvider steps, StartupGate::HomeBuilder buildHome,
                 StartupGate::RunObserver postStartup, SystemPreferencesSource system, QWidget *parent)
    : QWidget(parent), m_container(container),
      m_system(system ? std::move(system) : SystemPreferencesSource(&MainApp::currentSystemPreferences))
{
    systemPrefersDarkTheme();
    setObjectName(QStringLiteral("MainApp"));
    // A change of theme fades between the two palettes.
    m_themeAnimation = new QVariantAnimation(this);
    m_themeAnimation->setStartValue(0.0);
    m_themeAnimation->setEndValue(1.0);
    m_themeAnimation->setDuration(themeAnimationMs);
    m_themeAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_themeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        setThemePalette(t >= 1.0 ? m_theme.palette : lerpPalette(m_animationFrom, m_theme.palette, t));
        if (t >= 1.0)
            restyle();
    });
    setAutoFillBackground(true);
    attachProviderContainer(this, &container);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Theme and language first, so the gate's first frame is already in them.
    apply(container.read(settingsProvider));
    m_navigator = new Navigator(this);
    m_gate = new StartupGate(std::move(steps), std::move(buildHome), std::move(postStartup));
    m_navigator->push(m_gate, QStringLiteral("/"));
    layout->addWidget(m_navigator);
    m_settingsSubscription =
        container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &next) { apply(next); });
}

void MainApp::setThemePalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    setPalette(palette);
}

void MainApp::restyle()
{
    // With an application style sheet, widgets keep the palette they were polished with; setting
    // the sheet again (after the palette) polishes every widget with the theme's final palette.
    // The fade's own palette goes first, so the root inherits the application's like the rest.
    setPalette(QPalette());
    qApp->setStyleSheet(m_theme.styleSheet);
    for (QWidget *window : QApplication::topLevelWidgets())
        refreshThemedIcons(window);
}

void MainApp::finishThemeAnimation()
{
    if (m_themeAnimation->state() == QAbstractAnimation::Running)
        m_themeAnimation->setCurrentTime(m_themeAnimation->duration());
}

QPalette lerpPalette(const QPalette &from, const QPalette &to, double t)
{
    QPalette palette = to;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            if (colorRole == QPalette::NoRole)
                continue;
            palette.setColor(group, colorRole, lerpColor(from.color(group, colorRole), to.color(group, colorRole), t));
        }
    }
    return palette;
}

const AppLocalizations &MainApp::localizations() const
{
    return appLocalizationsOf(this);
}

void MainApp::refreshSystemPreferences()
{
    apply(m_container.read(settingsProvider));
}

void MainApp::apply(const AppSettings &settings)
{
    const SystemPreferences system = m_system();
    const bool dark = useDarkTheme(settings.themeMode, system.prefersDark);
    if (!m_themeApplied || dark != m_theme.colors.dark) {
        const QPalette from = m_theme.palette;
        const bool animate = m_themeApplied;
        m_theme = dark ? buildDarkTheme() : buildLightTheme();
        // The prompter's controls look the same in both themes.
        m_theme.setExtension(PrompterChromeTheme());
        // Application-wide, so that dialogs and menus opened from any screen
        // share the theme; style sheets on a widget would replace the palette
        // of its children with the platform's.
        m_themeAnimation->stop();
        if (animate) {
            m_animationFrom = from;
            m_themeAnimation->start();
        } else {
            setThemePalette(m_theme.palette);
            restyle();
        }
        m_themeApplied = true;
        emit themeApplied(dark);
    }
    const AppLocalizations &l10n = appLocalizationsForSetting(settings.language, system.uiLanguages);
    // Also puts the language's translator back should anything have replaced it.
    setAppLocalizations(this, l10n);
    if (locale() != l10n.locale())
        setLocale(l10n.locale());
}
