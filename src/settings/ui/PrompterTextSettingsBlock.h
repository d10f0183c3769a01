/*
 * Declares a settings block that creates its rows in the constructor, refreshes them through
 * apply() and relabels them through retranslate(), with both overrides driven by the base class.
 */
#pragma once
// Prompter Text: the "Default" group (font size, line height, reading band) and the "Advanced"
// group (max line width, side margins, letter spacing, paragraph spacing, alignment).
#include "settings/ui/SettingsBlock.h"

// Forward declarations suffice for pointers; code that uses a returned slider must include that
// slider's own header.
class SettingsChoiceRow;
class SettingsGroup;
class SettingsValueSlider;

class PrompterTextSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit PrompterTextSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    // The pointers stay owned by the widget tree, so callers must not delete them or keep them
    // beyond the block's life.
    SettingsValueSlider *fontSizeSlider() const { return m_fontSize; }
    SettingsValueSlider *lineHeightSlider() const { return m_lineHeight; }
    SettingsValueSlider *maxLineWidthSlider() const { return m_maxLineWidth; }
    SettingsValueSlider *sideMarginsSlider() const { return m_sideMargins; }
    SettingsValueSlider *letterSpacingSlider() const { return m_letterSpacing; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    // The constructor fills all of these before start(); Qt parents delete them, so no destructor
    // is needed.
    SettingsGroup *m_defaultGroup = nullptr;
    SettingsGroup *m_advancedGroup = nullptr;
    SettingsValueSlider *m_fontSize = nullptr;
    SettingsValueSlider *m_lineHeight = nullptr;
    SettingsChoiceRow *m_readingBand = nullptr;
    SettingsValueSlider *m_maxLineWidth = nullptr;
    SettingsValueSlider *m_sideMargins = nullptr;
    SettingsValueSlider *m_letterSpacing = nullptr;
    SettingsChoiceRow *m_paragraphSpacing = nullptr;
    SettingsChoiceRow *m_textAlign = nullptr;
};
