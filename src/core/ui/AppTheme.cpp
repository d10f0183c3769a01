/*
 * Builds the light and dark themes from two colour tables and answers which of them applies.
 * buildTheme turns a scheme into a palette and one style sheet, which joins the general rules with
 * those for segments and scroll bars. Widgets reach the result in two ways: appThemeOf climbs the
 * parents to a theme holder, while colorSchemeOf judges by the widget's own window colour.
 */
#include "core/ui/AppTheme.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Writes a colour as style sheet text: opaque ones as #rrggbb, others as rgba() with alpha from 0
// to 255. The grey 0x6B7280 at half alpha becomes rgba(107,114,128,128).
QString css(const QColor &color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1,%2,%3,%4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha());
}

QPalette buildPalette(const AppColorScheme &c)
{
    QPalette palette;
    // The active and inactive groups get the same colours, so a window looks no different when it
    // loses the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, c.background);
        palette.setColor(group, QPalette::WindowText, c.text);
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::AlternateBase, c.chip);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::Button, c.surface);
        palette.setColor(group, QPalette::ButtonText, c.text);
        palette.setColor(group, QPalette::BrightText, c.onPrimary);
        palette.setColor(group, QPalette::Highlight, c.primary);
        palette.setColor(group, QPalette::HighlightedText, c.onPrimary);
        palette.setColor(group, QPalette::PlaceholderText, c.secondaryText);
        palette.setColor(group, QPalette::ToolTipBase, c.surface);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::Link, c.primary);
        palette.setColor(group, QPalette::Light, c.surfaceContainerHigh);
        palette.setColor(group, QPalette::Midlight, c.outlineVariant);
        palette.setColor(group, QPalette::Mid, c.divider);
        palette.setColor(group, QPalette::Dark, c.outline);
        // The shadow is black at 102/255, or 40 %, in a dark scheme and at 20/255, about 8 %, in a
        // light one.
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, c.dark ? 102 : 20));
    }
    // Must come after the loop above, which gave the disabled group the normal text colour for
    // these roles too.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.secondaryText);
    return palette;
}

// Takes the colour by value, so the scheme's own entry keeps its alpha; alpha runs from 0 to 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The segments of the settings' choice rows: selected in the primary container, the others muted.
QString segmentStyleSheet(const AppColorScheme &c)
{
    // The rules match dynamic properties that the buttons must carry; a segment whose
    // segmentPosition is not first, last or only keeps square corners. Qt evaluates such selectors
    // when it polishes a widget, so a property changed later needs a new polish to show. The
    // :disabled rule stands after :checked, which is equally specific, so a checked segment that
    // is disabled keeps its fill but gets the faint text.
    return QStringLiteral(R"(
QPushButton[settingsSegment="true"] {
    font-weight: 400; color: %1; background: %2; border: 1px solid %3; padding: 5px 10px; min-height: 22px;
}
QPushButton[settingsSegment="true"]:checked { font-weight: 600; color: %4; background: %5; border: 1px solid %6; }
QPushButton[settingsSegment="true"]:disabled { color: %7; }
QPushButton[settingsSegment="true"][segmentPosition="first"] { border-top-left-radius: 16px; border-bottom-left-radius: 16px; }
QPushButton[settingsSegment="true"][segmentPosition="last"] { border-top-right-radius: 16px; border-bottom-right-radius: 16px; }
QPushButton[settingsSegment="true"][segmentPosition="only"] { border-radius: 16px; }
QToolButton[settingsNavEntry="true"] { font-weight: 400; }
QToolButton[settingsNavEntry="true"]:checked { font-weight: 600; }
)")
        .arg(css(c.secondaryText), css(withAlpha(c.surfaceContainerHighest, 0.4)),
             css(withAlpha(c.outlineVariant, 0.5)), css(c.onPrimaryContainer), css(c.primaryContainer),
             css(withAlpha(c.primary, 0.4)), css(withAlpha(c.secondaryText, 0.5)));
}

// Scroll bars: a handle in the secondary text colour on a clear track, so the handle reads as the
// thing that moves in both themes (the style's own took the light button fill: white on grey).
QString scrollBarStyleSheet(const AppColorScheme &c)
{
    // The handle is 6px thick: 12px of bar less a 3px margin on either side. Its 3px radius is
    // half of that, which makes the ends round, so the three numbers have to change together.
    return QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0px; }
QScrollBar::handle { background: %1; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; margin: 2px 3px; }
QScrollBar::handle:horizontal { min-width: 32px; margin: 3px 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)")
        .arg(css(withAlpha(c.secondaryText, 0.8)), css(c.secondaryText));
}

QString buildStyleSheet(const AppColorScheme &c)
{
    const QString menuShadowless = css(c.surfaceContainer);
    // The placeholders are filled in two steps: the first arg call replaces %1 to %9, the second
    // the lowest ones left, %10 and %11. Both bind before the +, so the sheets appended below,
    // which number their own placeholders from %1, are already filled in and stay untouched. The
    // slider handle's margin of -8px lets it stand out over the 4px groove: 4 + 2 * 8 = 20px,
    // which is its 18px plus two 1px borders.
    return QStringLiteral(R"(
QLabel[secondary="true"] { color: %2; }
QLineEdit, QPlainTextEdit, QTextEdit {
    background: %3; color: %1; border: 1px solid %4; border-radius: 14px; padding: 14px 16px;
    selection-background-color: %5; selection-color: %6;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid %5; }
QMenu { background: %7; color: %1; border: 1px solid %4; border-radius: 12px; padding: 4px 0px; }
QMenu::item { padding: 4px 12px; min-height: 24px; border-radius: 8px; }
QMenu::item:selected { background: %8; }
QComboBox QAbstractItemView { background: %7; color: %1; border: 1px solid %4; }
QToolTip { background: %3; color: %1; border: 1px solid %4; }
QFrame[frameShape="4"] { color: %9; background: %9; max-height: 1px; border: none; }
QFrame[frameShape="5"] { color: %9; background: %9; max-width: 1px; border: none; }
QSlider::groove:horizontal { height: 4px; background: %10; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %5; border-radius: 2px; }
QSlider::handle:horizontal { background: %11; border: 1px solid %4; width: 18px; height: 18px; margin: -8px 0; border-radius: 9px; }
QPushButton[accent="true"] { background: %5; color: %6; border: none; border-radius: 16px; padding: 8px 16px; }
QProgressBar { border: none; background: %9; }
QProgressBar::chunk { background: %5; }
)")
               .arg(css(c.text), css(c.secondaryText), css(c.surface), css(c.outline), css(c.primary), css(c.onPrimary),
                    menuShadowless, css(c.chip), css(c.divider))
               .arg(css(c.sliderInactiveTrack), css(c.sliderThumb)) +
           segmentStyleSheet(c) + scrollBarStyleSheet(c) +
           // A disabled filled button: the main text colour, faint, on a faint fill; readable.
           QStringLiteral("QPushButton[accent=\"true\"]:disabled { background: %1; color: %2; }\n")
               .arg(css(withAlpha(c.text, 0.12)), css(withAlpha(c.text, 0.6)));
}

AppTheme buildTheme(const AppColorScheme &colors)
{
    // The last member is the extensions map, left empty here for setExtension to fill.
    return AppTheme{colors, buildPalette(colors), buildStyleSheet(colors), {}};
}

} // namespace

// Sets every field of the scheme. A field added to AppColorScheme needs a value here and in
// darkColorScheme; left out, it stays an invalid QColor, which css writes as #000000.
AppColorScheme lightColorScheme()
{
    AppColorScheme c;
    c.dark = false;
    c.primary = appThemeSeedColor;
    c.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    c.background = QColor(0xF5, 0xF6, 0xFA);
    c.text = QColor(0x11, 0x18, 0x27);
    c.secondaryText = QColor(0x6B, 0x72, 0x80);
    c.surface = QColor(0xFF, 0xFF, 0xFF);
    c.chip = QColor(0xF1, 0xF3, 0xF7);
    c.divider = QColor(0xE5, 0xE7, 0xEB);
    c.switchThumbOff = QColor(0xFF, 0xFF, 0xFF);
    c.sliderThumb = QColor(0xFF, 0xFF, 0xFF);
    c.sliderInactiveTrack = QColor(0xE5, 0xE7, 0xEB);
    c.outline = QColor(0xE5, 0xE7, 0xEB);
    c.outlineVariant = QColor(0xE9, 0xEC, 0xF3);
    c.surfaceContainerLow = QColor(0xF4, 0xF6, 0xFA);
    c.surfaceContainer = QColor(0xF1, 0xF3, 0xF7);
    c.surfaceContainerHigh = QColor(0xF5, 0xF6, 0xFA);
    c.error = QColor(0xBA, 0x1A, 0x1A);
    c.primaryContainer = QColor(0xDA, 0xE2, 0xFF);
    c.onPrimaryContainer = QColor(0x00, 0x19, 0x46);
    c.surfaceContainerHighest = QColor(0xE2, 0xE5, 0xEC);
    return c;
}

// As in the light scheme, outline repeats divider and surfaceContainerHigh repeats background;
// changing one of a pair alone makes shades differ that now match.
AppColorScheme darkColorScheme()
{
    AppColorScheme c;
    c.dark = true;
    // The accent's lighter tone reads better on the dark background.
    c.primary = QColor(0xB1, 0xC5, 0xFF);
    c.onPrimary = QColor(0x00, 0x2C, 0x71);
    c.background = QColor(0x0B, 0x12, 0x20);
    c.text = QColor(0xE5, 0xE7, 0xEB);
    c.secondaryText = QColor(0x9C, 0xA3, 0xAF);
    c.surface = QColor(0x11, 0x18, 0x27);
    c.chip = QColor(0x1F, 0x29, 0x37);
    c.divider = QColor(0x2B, 0x34, 0x45);
    c.switchThumbOff = QColor(0x11, 0x18, 0x27);
    c.sliderThumb = QColor(0xE5, 0xE7, 0xEB);
    c.sliderInactiveTrack = QColor(0x3E, 0x4C, 0x63);
    c.outline = QColor(0x2B, 0x34, 0x45);
    c.outlineVariant = QColor(0x2A, 0x34, 0x47);
    c.surfaceContainerLow = QColor(0x18, 0x21, 0x30);
    c.surfaceContainer = QColor(0x1F, 0x29, 0x37);
    c.surfaceContainerHigh = QColor(0x0B, 0x12, 0x20);
    c.error = QColor(0xFF, 0xB4, 0xAB);
    c.primaryContainer = QColor(0x1B, 0x3F, 0x8C);
    c.onPrimaryContainer = QColor(0xDA, 0xE2, 0xFF);
    c.surfaceContainerHighest = QColor(0x2A, 0x34, 0x47);
    return c;
}

AppTheme buildLightTheme()
{
    return buildTheme(lightColorScheme());
}

AppTheme buildDarkTheme()
{
    return buildTheme(darkColorScheme());
}

// The match is exact and case-sensitive, so "Dark" follows systemPrefersDark like any unknown
// mode.
bool useDarkTheme(const QString &themeMode, bool systemPrefersDark)
{
    if (themeMode == QLatin1String("light"))
        return false;
    if (themeMode == QLatin1String("dark"))
        return true;
    return systemPrefersDark;
}

bool systemPrefersDarkTheme()
{
    // Read once, before the app replaces the application palette with its theme.
    static const bool dark = [] {
        // A palette counts as dark when its background is darker than its text; equal lightness
        // counts as light. The answer is kept in the static, so a system theme switched while the
        // app runs is not noticed.
        const QPalette palette = QGuiApplication::palette();
        return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
    }();
    return dark;
}

AppColorScheme colorSchemeOf(const QWidget *widget)
{
    // Lightness runs from 0 to 255, and the two built-in backgrounds lie far from the limit, at
    // about 248 and 21. The result is one of the built-in schemes, whatever colours a theme holder
    // carries; a null widget gets the light one.
    const bool dark = widget && widget->palette().color(QPalette::Window).lightness() < 128;
    return dark ? darkColorScheme() : lightColorScheme();
}

const AppTheme *appThemeOf(const QWidget *context)
{
    // The search starts at context itself and goes on past window borders, so a dialog finds the
    // theme through its parent. AppThemeHolder is no QObject, hence dynamic_cast. The returned
    // pointer refers to the holder's own theme and must not be kept beyond the holder's life.
    for (const QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (const auto *holder = dynamic_cast<const AppThemeHolder *>(widget))
            return &holder->appTheme();
    }
    return nullptr;
}
