/*
 * Builds two groups of typography controls, sliders for measures and segmented choices for named
 * options, and connects each to its own setter. A control's changed signal goes through change()
 * to the notifier, and apply() writes the stored settings back into the controls. The choice rows
 * pass their segment values on unchanged, so those strings are what the settings hold. Visible
 * texts are set apart from this in retranslate(), which the base class also runs on a language
 * change.
 */
#include "settings/ui/PrompterTextSettingsBlock.h"

#include "settings/SettingsStore.h"
#include "settings/ui/SettingsChoiceRow.h"
#include "settings/ui/SettingsGroup.h"
#include "settings/ui/SettingsValueSlider.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Builds the function a slider uses to turn its value into text: the number formatted with the
// given decimals, then the unit. Both arguments are captured by value because the formatter is
// kept after this call returns.
SettingsValueSlider::Formatter withSuffix(int decimals, const QString &suffix)
{
    return [decimals, suffix](double value) { return formatSettingsNumber(value, decimals) + suffix; };
}
} // namespace

PrompterTextSettingsBlock::PrompterTextSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, u"settings-typography-block"_s, parent)
{
    // The groups get this block as parent, while the rows inside are created without one and pass
    // to their group in addRow().
    m_defaultGroup = new SettingsGroup(u"settings-typography-default-group"_s, this);
    m_fontSize = new SettingsValueSlider(u"settings-typography-font-size"_s, 16, 72, 28, withSuffix(0, u" pt"_s));
    connect(m_fontSize, &SettingsValueSlider::changed, this,
            [this](double v) { change([&](SettingsNotifier &s) { s.setFontSize(v); }); });
    m_defaultGroup->addRow(m_fontSize);
    m_lineHeight = new SettingsValueSlider(u"settings-typography-line-height"_s, 1, 3, 8, withSuffix(1, u"×"_s));
    connect(m_lineHeight, &SettingsValueSlider::changed, this,
            [this](double v) { change([&](SettingsNotifier &s) { s.setLineHeight(v); }); });
    m_defaultGroup->addRow(m_lineHeight);
    // These strings are stored as they stand and compared again in apply(), so renaming one would
    // leave settings saved under the old name with no checked segment.
    m_readingBand = new SettingsChoiceRow(u"settings-typography-reading-band"_s,
                                          {{u"top"_s, {}}, {u"middle"_s, {}}, {u"bottom"_s, {}}});
    connect(m_readingBand, &SettingsChoiceRow::changed, this,
            [this](const QString &v) { change([&](SettingsNotifier &s) { s.setPrompterReadingBand(v); }); });
    m_defaultGroup->addRow(m_readingBand);
    rows()->addWidget(m_defaultGroup);

    m_advancedGroup = new SettingsGroup(u"settings-typography-advanced-group"_s, this);
    m_maxLineWidth =
        new SettingsValueSlider(u"settings-typography-max-line-width"_s, 50, 100, 50, withSuffix(0, u"%"_s));
    connect(m_maxLineWidth, &SettingsValueSlider::changed, this, [this](double v) {
        // The setting is a whole number but the slider reports a double. The cast alone would drop
        // the fraction, turning 74.6 into 74; rounding first gives 75.
        change([&](SettingsNotifier &s) { s.setPrompterMaxLineWidthPercent(qint64(roundHalfAwayFromZero(v, 0))); });
    });
    m_advancedGroup->addRow(m_maxLineWidth);
    m_sideMargins = new SettingsValueSlider(u"settings-typography-side-margins"_s, 0, 160, 16, withSuffix(0, u" px"_s));
    connect(m_sideMargins, &SettingsValueSlider::changed, this,
            [this](double v) { change([&](SettingsNotifier &s) { s.setPrompterHorizontalMargin(v); }); });
    // Rows appear in the order of the addRow() calls, so moving a call moves the row on screen.
    m_advancedGroup->addRow(m_sideMargins);
    m_letterSpacing =
        new SettingsValueSlider(u"settings-typography-letter-spacing"_s, 0, 2, 8, withSuffix(1, u" px"_s));
    connect(m_letterSpacing, &SettingsValueSlider::changed, this,
            [this](double v) { change([&](SettingsNotifier &s) { s.setPrompterLetterSpacing(v); }); });
    m_advancedGroup->addRow(m_letterSpacing);
    m_paragraphSpacing = new SettingsChoiceRow(u"settings-typography-paragraph-spacing"_s,
                                               {{u"compact"_s, {}}, {u"standard"_s, {}}, {u"loose"_s, {}}});
    connect(m_paragraphSpacing, &SettingsChoiceRow::changed, this,
            [this](const QString &v) { change([&](SettingsNotifier &s) { s.setPrompterParagraphSpacingPolicy(v); }); });
    m_advancedGroup->addRow(m_paragraphSpacing);
    m_textAlign = new SettingsChoiceRow(u"settings-typography-text-align"_s, {{u"start"_s, {}}, {u"center"_s, {}}});
    connect(m_textAlign, &SettingsChoiceRow::changed, this,
            [this](const QString &v) { change([&](SettingsNotifier &s) { s.setPrompterTextAlign(v); }); });
    m_advancedGroup->addRow(m_textAlign);
    rows()->addWidget(m_advancedGroup);
    // Comes after the last row is built because start() calls the two overrides below, and they
    // use every member without a null check.
    start();
}

void PrompterTextSettingsBlock::apply(const AppSettings &settings)
{
    m_fontSize->setValue(settings.fontSize);
    m_lineHeight->setValue(settings.lineHeight);
    m_readingBand->setSelected(settings.prompterReadingBand);
    // Stored as an integer and widened for the slider, the reverse of the rounding cast in the
    // constructor.
    m_maxLineWidth->setValue(double(settings.prompterMaxLineWidthPercent));
    m_sideMargins->setValue(settings.prompterHorizontalMargin);
    m_letterSpacing->setValue(settings.prompterLetterSpacing);
    // A stored value that matches no segment is not replaced by a default; the row then shows
    // nothing checked.
    m_paragraphSpacing->setSelected(settings.prompterParagraphSpacingPolicy);
    m_textAlign->setSelected(settings.prompterTextAlign);
}

void PrompterTextSettingsBlock::retranslate()
{
    m_defaultGroup->setTitle(tr("Default"));
    m_fontSize->setLabel(tr("Font Size"));
    m_lineHeight->setLabel(tr("Line Height"));
    m_readingBand->setLabel(tr("Reading Band Position"));
    // Segments are found by value, not by position. A value that differs from the constructor's is
    // skipped silently and that button keeps its old text.
    m_readingBand->setSegmentLabel(u"top"_s, tr("Top"));
    m_readingBand->setSegmentLabel(u"middle"_s, tr("Middle"));
    m_readingBand->setSegmentLabel(u"bottom"_s, tr("Bottom"));

    m_advancedGroup->setTitle(tr("Advanced"));
    // Looked up on every call, not cached, so the hints follow a language change. The three
    // sliders of this group share them; the two in the default group get none.
    const QString minHint = tr("Minimum reached");
    const QString maxHint = tr("Maximum reached");
    m_maxLineWidth->setLabel(tr("Max Line Width"));
    m_maxLineWidth->setDescription(tr("Cap the text block width (in % of the window width)"));
    m_maxLineWidth->setHints(minHint, maxHint);
    m_sideMargins->setLabel(tr("Side Margins"));
    m_sideMargins->setDescription(tr("Minimum space between text and window edges"));
    m_sideMargins->setHints(minHint, maxHint);
    m_letterSpacing->setLabel(tr("Letter Spacing"));
    m_letterSpacing->setHints(minHint, maxHint);
    m_paragraphSpacing->setLabel(tr("Paragraph Spacing"));
    m_paragraphSpacing->setSegmentLabel(u"compact"_s, tr("Compact"));
    m_paragraphSpacing->setSegmentLabel(u"standard"_s, tr("Standard"));
    m_paragraphSpacing->setSegmentLabel(u"loose"_s, tr("Loose"));
    m_textAlign->setLabel(tr("Alignment"));
    // Only the label mentions left; the value passed to the setter and compared in apply() is
    // "start".
    m_textAlign->setSegmentLabel(u"start"_s, tr("Start (Left)"));
    m_textAlign->setSegmentLabel(u"center"_s, tr("Center"));
}
