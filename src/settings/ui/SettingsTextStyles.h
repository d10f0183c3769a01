#pragma once
// The text styles the settings controls share, derived from the widget's own font so that they
// follow the platform's font size.
#include <QFont>

class QLabel;

enum class SettingsTextStyle { largeTitle, smallTitle, bodyMedium, bodySmall };

QFont settingsFont(const QFont &base, SettingsTextStyle style, int weight = QFont::Normal);
// Sets the label's style; muted labels take the theme's secondary text colour.
void styleSettingsLabel(QLabel *label, SettingsTextStyle style, int weight = QFont::Normal, bool muted = false);
