/*
 * Checks the slider, choice and switch rows on their own, with no settings behind them. A row
 * reports what the user asks for through a signal but keeps showing the value its owner last set;
 * only setValue, setSelected or setOn moves it. Nothing here answers the signals, so the tests can
 * see the row stay where it was. This keeps a refused or altered change from showing as accepted.
 */
#include "settings/ui/SettingsChoiceRow.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "settings/ui/SettingsValueSlider.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

TEST(SettingsValueFormatTest, HalvesRoundAwayFromZero)
{
    // 1.25 and 0.125 are exact in binary, so they are true ties, which rounding to even would turn
    // into 1.2 and 0.12. -0.04 rounds to zero and must lose its minus sign, while -0.25 keeps it
    // as -0.3.
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {1.25, 1, "1.3"}, {0.75, 1, "0.8"}, {-0.25, 1, "-0.3"}, {-0.04, 1, "0.0"},
        {2.5, 0, "3"},    {40, 0, "40"},    {1.8, 1, "1.8"},    {0.125, 2, "0.13"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatSettingsNumber(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
}

TEST(SettingsValueSliderTest, TicksMapToStepsAndTheRowShowsTheOwnersValue)
{
    // From 16 to 72 in 28 steps makes 2 per tick, so tick 8 is 16 + 8 * 2 = 32. Going back, 33.1
    // is 8.55 steps up and rounds to tick 9.
    SettingsValueSlider row(QStringLiteral("font"), 16, 72, 28,
                            [](double v) { return formatSettingsNumber(v, 0) + QStringLiteral(" pt"); });
    EXPECT_EQ(row.slider()->maximum(), 28);
    EXPECT_DOUBLE_EQ(row.valueForTick(8), 32.0);
    EXPECT_EQ(row.tickForValue(33.1), 9); // nearest tick
    EXPECT_EQ(row.tickForValue(500), 28); // out of range stays on the slider

    row.setValue(32);
    EXPECT_EQ(row.slider()->value(), 8);
    EXPECT_EQ(row.valueText()->text(), QStringLiteral("32 pt"));
    EXPECT_EQ(row.valueText()->objectName(), QStringLiteral("settings-slider-current-value"));

    // A tick the owner does not take up leaves the row on the owner's value.
    QSignalSpy changed(&row, &SettingsValueSlider::changed);
    row.slider()->setValue(9);
    // Returning to tick 8 also changes the inner slider. That move must stay silent, or the owner
    // would get a second change that the user did not make.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_DOUBLE_EQ(changed[0][0].toDouble(), 34.0);
    EXPECT_EQ(row.slider()->value(), 8);
    EXPECT_EQ(row.valueText()->text(), QStringLiteral("32 pt"));
    // Setting the value passes nothing back.
    row.setValue(34);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(row.valueText()->text(), QStringLiteral("34 pt"));
}

TEST(SettingsValueSliderTest, BoundaryHintShowsOnlyAtTheEndsThatHaveOne)
{
    SettingsValueSlider row(QStringLiteral("width"), 50, 100, 50, [](double v) { return formatSettingsNumber(v, 0); });
    // A label inside a hidden window reports isVisible() as false, so without this the checks for
    // a shown hint could not pass.
    row.show();
    QLabel *hint = row.boundaryHint();
    EXPECT_EQ(hint->objectName(), QStringLiteral("settings-slider-boundary-hint"));
    row.setValue(50);
    EXPECT_FALSE(hint->isVisible()) << "no hint texts given";

    row.setHints(QStringLiteral("Minimum reached"), QStringLiteral("Maximum reached"));
    // 40 and 120 lie outside the range and count as its ends, so they bring up the same hints as
    // 50 and 100. One step inside, at 51 or 99, the hint is already gone.
    const struct {
        double value;
        const char *hint;
    } cases[] = {{50, "Minimum reached"},  {40, "Minimum reached"}, {51, ""}, {99, ""},
                 {100, "Maximum reached"}, {120, "Maximum reached"}};
    for (const auto &c : cases) {
        row.setValue(c.value);
        EXPECT_EQ(hint->isVisible(), *c.hint != 0) << c.value;
        if (*c.hint) {
            EXPECT_EQ(hint->text(), QString::fromLatin1(c.hint)) << c.value;
        }
    }
    // The ends are independent: with only a maximum text, the minimum shows no hint.
    row.setHints(QString(), QStringLiteral("Maximum reached"));
    row.setValue(50);
    EXPECT_FALSE(hint->isVisible());
}

TEST(SettingsChoiceRowTest, PickingReportsTheValueAndTheRowKeepsTheOwnersSelection)
{
    SettingsChoiceRow row(
        QStringLiteral("settings-theme"),
        {{QStringLiteral("system"), {}}, {QStringLiteral("light"), {}}, {QStringLiteral("dark"), {}}});
    row.show();
    // Collects the checked segments into a list instead of stopping at the first, so two checked
    // at once would fail as well as none.
    auto checked = [&] {
        QStringList on;
        for (const char *v : {"system", "light", "dark"})
            if (row.segment(QString::fromLatin1(v))->isChecked())
                on << QString::fromLatin1(v);
        return on;
    };
    ASSERT_NE(row.findChild<QPushButton *>(QStringLiteral("settings-theme-dark")), nullptr);
    EXPECT_TRUE(checked().isEmpty()) << "nothing selected yet";
    row.setSelected(QStringLiteral("90"));
    EXPECT_TRUE(checked().isEmpty()) << "a value of no segment selects none";

    // Selected before the spy is attached, so the count below covers only the mouse clicks.
    row.setSelected(QStringLiteral("light"));
    QSignalSpy changed(&row, &SettingsChoiceRow::changed);
    QTest::mouseClick(row.segment(QStringLiteral("dark")), Qt::LeftButton);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("dark"));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("light")}) << "only the owner moves the selection";

    // A checkable button normally flips when clicked. The selected one must stay checked here, or
    // the row would end with no selection.
    QTest::mouseClick(row.segment(QStringLiteral("light")), Qt::LeftButton);
    EXPECT_EQ(changed.size(), 1) << "picking the selected segment changes nothing";
    EXPECT_EQ(checked(), QStringList{QStringLiteral("light")});

    row.setSelected(QStringLiteral("dark"));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("dark")});
}

TEST(SettingsSwitchRowTest, ClicksAskForTheOtherStateWithoutFlippingTheSwitch)
{
    SettingsSwitchRow row(QStringLiteral("settings-keep"));
    row.setTitle(QStringLiteral("Keep"));
    row.resize(300, 60);
    row.show();
    QSignalSpy toggled(&row, &SettingsSwitchRow::toggled);
    row.setOn(true);
    QTest::mouseClick(row.switchButton(), Qt::LeftButton);
    // The second click lands on the row itself, which must act like the switch. The row was
    // resized so that this point lies inside it.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(toggled.size(), 2);
    EXPECT_FALSE(toggled[0][0].toBool());
    // Both requests ask for off. The first did not change the state, so the second is again worked
    // out from on; a row that flipped itself would report true here.
    EXPECT_FALSE(toggled[1][0].toBool());
    EXPECT_TRUE(row.isOn());
    // The name given to the row goes to its inner switch, which is how a block's switches can be
    // looked up by key.
    EXPECT_EQ(row.switchButton()->objectName(), QStringLiteral("settings-keep"));
}
