/*
 * Runs the settings blocks as live widgets over a PreferencesStore opened in a temporary
 * directory. Each test checks both directions: stored JSON must show in the rows, and working a
 * row must change settingsProvider and, where the test looks, the stored JSON. The rows then
 * follow the provider, so a checked button or a new label after a click shows that the whole loop
 * ran. The harness must outlive the blocks it creates, which is why each test declares it first.
 */
#include "settings/ui/SettingsBlocks.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "settings/ui/GeneralSettingsBlock.h"
#include "settings/ui/PrompterBehaviorSettingsBlock.h"
#include "settings/ui/PrompterTextSettingsBlock.h"
#include "settings/ui/SettingsChoiceRow.h"
#include "settings/ui/SettingsDropdownRow.h"
#include "settings/ui/SettingsSwitchRow.h"
#include "settings/ui/SettingsValueSlider.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Member order matters. The store needs the directory's path when it is opened, and destruction
// runs backwards: container, then the harness's hold on the store, then the directory with its
// files.
struct BlockHarness {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::open(dir.filePath(QStringLiteral("p.json")));
    std::unique_ptr<ProviderContainer> container;

    explicit BlockHarness(const QString &storedSettings = QString())
    {
        // The text goes in before the container exists, so the first read of the settings already
        // sees it. Without text the key stays unset and the defaults apply.
        if (!storedSettings.isEmpty())
            prefs->setString(appSettingsKey, storedSettings);
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(prefs)});
    }
    // Parses the store's current string on each call, so a test sees what was written and not what
    // a widget shows. An unset key gives an empty object.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(prefs->getString(appSettingsKey).value_or(QString()).toUtf8()).object();
    }
    template<class Block>
    std::unique_ptr<Block> show()
    {
        auto block = std::make_unique<Block>(*container);
        // The block gets a real size and is shown because slider geometry depends on layout, and
        // isVisible() on a child is false while its window is hidden.
        block->resize(640, block->sizeHint().height());
        block->show();
        return block;
    }
};

// Asks the style where it draws the handle, since that differs between platforms. The option is
// filled by hand because QSlider keeps initStyleOption protected. The point is in slider
// coordinates, as the QTest mouse calls expect, and a press away from the handle might not start a
// drag.
QPoint handleCenter(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}
} // namespace

TEST(PrompterTextSettingsTest, DraggingFontSizeWritesEveryTick)
{
    BlockHarness h;
    auto block = h.show<PrompterTextSettingsBlock>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(block.get()));
    // Declared before the subscription, whose callback holds a reference to it, so that the list
    // is destroyed later.
    QList<double> written;
    ProviderSubscription sub = h.container->listen(
        settingsProvider, [&](const AppSettings &, const AppSettings &next) { written << next.fontSize; });

    SettingsValueSlider *row = block->fontSizeSlider();
    QSlider *slider = row->slider();
    // Font size starts at 16 and moves 2 pt per tick, so 32 pt is tick (32 - 16) / 2 = 8.
    ASSERT_EQ(slider->value(), 8); // 32 pt
    const QPoint start = handleCenter(slider);
    const double pixelsPerTick = double(slider->width() - 20) / slider->maximum();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    // Moving one pixel at a time passes through each tick. A single jump to the end would report
    // only the last value.
    for (int px = 1; px <= qRound(pixelsPerTick * 4); ++px)
        QTest::mouseMove(slider, start + QPoint(px, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(qRound(pixelsPerTick * 4), 0));

    // Four ticks up from 32 give four notifications. Pixel moves within one tick and the final
    // release must add none, or the list would hold repeats.
    EXPECT_EQ(written, (QList<double>{34, 36, 38, 40}));
    EXPECT_DOUBLE_EQ(h.stored().value(QStringLiteral("fontSize")).toDouble(), 40.0);
    EXPECT_EQ(row->valueText()->text(), QStringLiteral("40 pt"));
}

TEST(PrompterTextSettingsTest, RowsShowRoundedValuesHintsAndWriteThroughTheirSetters)
{
    // 1.25 and 0.75 lie halfway between two shown values and round away from zero, to 1.3 and 0.8.
    // The line width of 50 and the margin of 160 sit at the ends of their ranges, which brings up
    // the hints.
    BlockHarness h(QStringLiteral(R"({"lineHeight":1.25,"prompterLetterSpacing":0.75,"prompterMaxLineWidthPercent":50,)"
                                  R"("prompterHorizontalMargin":160,"prompterReadingBand":"top"})"));
    auto block = h.show<PrompterTextSettingsBlock>();
    EXPECT_EQ(block->lineHeightSlider()->valueText()->text(), QStringLiteral("1.3×"));
    EXPECT_EQ(block->letterSpacingSlider()->valueText()->text(), QStringLiteral("0.8 px"));
    EXPECT_EQ(block->maxLineWidthSlider()->boundaryHint()->text(), QStringLiteral("Minimum reached"));
    EXPECT_TRUE(block->maxLineWidthSlider()->boundaryHint()->isVisible());
    EXPECT_EQ(block->sideMarginsSlider()->boundaryHint()->text(), QStringLiteral("Maximum reached"));
    EXPECT_FALSE(block->fontSizeSlider()->boundaryHint()->isVisible()) << "font size has no hints";

    // Line width starts at 50 and moves 1 percent per tick, so tick 23 is 73. Setting the slider
    // directly still emits valueChanged, so the write takes the same route as a drag.
    block->maxLineWidthSlider()->slider()->setValue(23);
    EXPECT_EQ(h.stored().value(QStringLiteral("prompterMaxLineWidthPercent")).toVariant().toLongLong(), 73);
    // 73 lies between the ends, so the hint has to go away again.
    EXPECT_FALSE(block->maxLineWidthSlider()->boundaryHint()->isVisible());

    auto *band = block->findChild<SettingsChoiceRow *>(QStringLiteral("settings-typography-reading-band"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->segment(QStringLiteral("top"))->isChecked());
    // Segment buttons are found by the row's name followed by a dash and the value. Renaming a row
    // or a value breaks these lookups.
    block->findChild<QPushButton *>(QStringLiteral("settings-typography-text-align-center"))->click();
    block->findChild<QPushButton *>(QStringLiteral("settings-typography-paragraph-spacing-loose"))->click();
    EXPECT_EQ(h.stored().value(QStringLiteral("prompterTextAlign")).toString(), QStringLiteral("center"));
    EXPECT_EQ(h.stored().value(QStringLiteral("prompterParagraphSpacingPolicy")).toString(), QStringLiteral("loose"));
    EXPECT_TRUE(block->findChild<QPushButton *>(QStringLiteral("settings-typography-text-align-center"))->isChecked());

    // A change made elsewhere shows at once.
    h.container->notifier(settingsProvider)->setFontSize(50);
    EXPECT_EQ(block->fontSizeSlider()->valueText()->text(), QStringLiteral("50 pt"));
}

TEST(GeneralSettingsTest, ThemeAndLanguageRowsFollowAndWriteTheSettings)
{
    // The stored code is the bare "zh". It shows as Simplified Chinese because loading turns it
    // into zh-CN, which is the code the list entry stands for.
    BlockHarness h(QStringLiteral(R"({"language":"zh","themeMode":"light"})"));
    auto block = h.show<GeneralSettingsBlock>();
    QComboBox *language = block->findChild<QComboBox *>(QStringLiteral("settings-appearance-app-language"));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->currentText(), QStringLiteral("简体中文"));
    QStringList items;
    for (int i = 0; i < language->count(); ++i)
        items << language->itemText(i);
    // Each language in its own name, whatever the UI language.
    EXPECT_EQ(items, (QStringList{"Follow System", "简体中文", "繁體中文", "English", "日本語"}));

    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it. Index 1 is already current, yet the stored text must end as zh-CN and not the
    // original zh.
    language->setCurrentIndex(1);
    emit language->activated(1);
    EXPECT_EQ(h.stored().value(QStringLiteral("language")).toString(), QStringLiteral("zh-CN"));
    language->setCurrentIndex(4);
    emit language->activated(4);
    EXPECT_EQ(h.container->read(settingsProvider).language, QStringLiteral("ja-JP"));

    EXPECT_TRUE(block->themeRow()->segment(QStringLiteral("light"))->isChecked());
    block->findChild<QPushButton *>(QStringLiteral("settings-appearance-theme-mode-dark"))->click();
    EXPECT_EQ(h.stored().value(QStringLiteral("themeMode")).toString(), QStringLiteral("dark"));
    EXPECT_TRUE(block->themeRow()->segment(QStringLiteral("dark"))->isChecked());
    // The old segment must be released as well, since the row shows one theme at a time.
    EXPECT_FALSE(block->themeRow()->segment(QStringLiteral("light"))->isChecked());
}

TEST(PrompterBehaviorSettingsTest, MirrorOpacityAndSwitchesGoThroughTheirSetters)
{
    // 90 survives normalizing but matches none of the four segments, so none may look selected.
    // Rounding to a neighbour would show an opacity the user does not have.
    BlockHarness h(QStringLiteral(R"({"floatingPrompterBackgroundOpacityPercent":90})"));
    auto block = h.show<PrompterBehaviorSettingsBlock>();
    for (const char *percent : {"100", "80", "60", "40"})
        EXPECT_FALSE(block->opacityRow()->segment(QString::fromLatin1(percent))->isChecked()) << percent;
    EXPECT_EQ(block->opacityRow()->segment(QStringLiteral("60"))->text(), QStringLiteral("60%"));
    block->opacityRow()->segment(QStringLiteral("60"))->click();
    EXPECT_EQ(h.container->read(settingsProvider).floatingPrompterBackgroundOpacityPercent, 60);
    EXPECT_TRUE(block->opacityRow()->segment(QStringLiteral("60"))->isChecked());

    EXPECT_TRUE(block->mirrorRow()->segment(QStringLiteral("off"))->isChecked());
    block->mirrorRow()->segment(QStringLiteral("vertical"))->click();
    EXPECT_EQ(h.container->read(settingsProvider).textMirrorMode, TextMirrorMode::vertical);

    // Pairs each switch's object name with the field it controls. A switch wired to the wrong
    // field would leave its own field unchanged and fail below.
    const struct {
        const char *key;
        std::function<bool(const AppSettings &)> read;
    } switches[] = {
        {"settings-prompter-keep-screen-on", [](const AppSettings &s) { return s.keepScreenOnWhileListening; }},
        {"settings-main-window-always-on-top", [](const AppSettings &s) { return s.mainWindowAlwaysOnTop; }},
        {"settings-floating-output-body-passthrough",
         [](const AppSettings &s) { return s.floatingOutputBodyPassthrough; }},
    };
    for (const auto &row : switches) {
        auto *button = block->findChild<SettingsSwitch *>(QString::fromLatin1(row.key));
        ASSERT_NE(button, nullptr) << row.key;
        // The starting state is read, not assumed, because the defaults differ: keeping the screen
        // on starts true, the other two false.
        const bool before = row.read(h.container->read(settingsProvider));
        EXPECT_EQ(button->isChecked(), before) << row.key;
        button->click();
        EXPECT_EQ(row.read(h.container->read(settingsProvider)), !before) << row.key;
        // The provider is checked first and the button second, so a failure tells a lost write
        // from a row that did not refresh.
        EXPECT_EQ(button->isChecked(), !before) << row.key;
    }
}
