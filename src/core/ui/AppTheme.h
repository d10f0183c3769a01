#pragma once
// The light and dark themes of the main window: a palette, a style sheet for
// the shared component styling, and extensions that areas above add (the prompter chrome).
#include <QColor>
#include <QPalette>
#include <QString>
#include <any>
#include <map>
#include <typeindex>

class QWidget;

struct AppColorScheme {
    bool dark = false;
    QColor primary; // the accent
    QColor onPrimary;
    QColor background; // page background and top bars
    QColor text;       // main text
    QColor secondaryText;
    QColor surface; // cards and text-field fill
    QColor chip;
    QColor divider; // also the switch track when off
    QColor switchThumbOff;
    QColor sliderThumb;
    QColor sliderInactiveTrack;
    QColor outline;
    QColor outlineVariant;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor error;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor surfaceContainerHighest;
};

struct AppTheme {
    AppColorScheme colors;
    QPalette palette;
    QString styleSheet;
    // One value per type; read with extension<T>() (null when the theme carries none).
    std::map<std::type_index, std::any> extensions;

    template<class T>
    void setExtension(T value)
    {
        extensions[std::type_index(typeid(T))] = std::move(value);
    }
    template<class T>
    const T *extension() const
    {
        const auto it = extensions.find(std::type_index(typeid(T)));
        return it == extensions.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

// The widget that holds the theme in effect for everything inside it (the root application).
class AppThemeHolder
{
public:
    virtual ~AppThemeHolder() = default;
    virtual const AppTheme &appTheme() const = 0;
};

// The theme in effect for context: its nearest theme holder's; null outside one.
const AppTheme *appThemeOf(const QWidget *context);

inline const QColor appThemeSeedColor{0x2C, 0x6B, 0xED};

AppColorScheme lightColorScheme();
AppColorScheme darkColorScheme();
AppTheme buildLightTheme();
AppTheme buildDarkTheme();

// "light" and "dark" force a theme; anything else follows the system.
bool useDarkTheme(const QString &themeMode, bool systemPrefersDark);
// Whether the platform's own palette is a dark one (read on the first call).
bool systemPrefersDarkTheme();

// The colour scheme a widget is drawn with (dark when its window colour is dark).
AppColorScheme colorSchemeOf(const QWidget *widget);
