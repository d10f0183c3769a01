// The settings page of the desktop home: navigation from the sidebar, the tracking of the
// section being read, and the rows in the UI language.
#include "app/ui/DesktopSettingsPage.h"
#include "core/AppLocalizations.h"
#include "core/SharedPreferencesProvider.h"
#include "core/ui/AppTheme.h"
#include "settings/SettingsStore.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Drives the real settings page in a shown window, with preferences kept in a temporary folder,
// and checks it through its scroll bar, its selected section and its labels. The tests choose a
// section by clicking its sidebar button, jump the scroll animation to its end, then read where
// the block landed. The theme is set on the whole application, so each harness applies it on
// construction and resets it on destruction. A test that reads final positions must finish the
// animation first, since a click only starts it.
struct SettingsHarness {
    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the window and the page inside it go before the
    // container the page was given, and the preferences folder goes last.
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
        std::make_shared<PreferencesStore>(dir.filePath(u"prefs.json"_s)))}};
    QWidget window;
    DesktopSettingsPage *page = nullptr;
    int left = 0;

    explicit SettingsHarness(const AppLocalizations &l10n = EnglishLocalizations::instance(), QSize size = {1100, 760},
                             const AppTheme &theme = buildLightTheme())
    {
        // The theme as the app applies it, so that the screenshots show the real styling.
        QApplication::setPalette(theme.palette);
        qApp->setStyleSheet(theme.styleSheet);
        setAppLocalizations(&window, l10n);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new DesktopSettingsPage(
            container, [this] { ++left; }, &window);
        layout->addWidget(page);
        window.resize(size);
        window.show();
        window.activateWindow();
        // Positions and scroll ranges are only meaningful once the window has been laid out and
        // shown. A constructor cannot use the fatal ASSERT macros, so a failure here is recorded
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~SettingsHarness()
    {
        setAppLocalizations(&window, EnglishLocalizations::instance());
        // Style sheet and palette belong to the application, not the window, and would carry over
        // into the next test.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    SettingsWindowView *view() const { return page->view(); }
    QScrollBar *bar() const { return view()->scrollArea()->verticalScrollBar(); }
    void choose(SettingsSection section) const
    {
        // The button is found by object name, for example "desktop-settings-nav-typography". The
        // result is used unchecked, so renaming the buttons crashes the tests instead of failing
        // them.
        window.findChild<QToolButton *>(u"desktop-settings-nav-"_s + settingsSectionName(section))->click();
    }
    // Runs the navigation animation to its end at once.
    void finishAnimation() const
    {
        QPropertyAnimation *animation = view()->navigationAnimation();
        // Setting the time to the full duration applies the end value and stops the animation. One
        // that is not running is left alone, as its end value would otherwise be written to its
        // target.
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }
    int blockTop(SettingsSection section) const
    {
        // Measured from the viewport's top edge: 0 is flush with it, and a negative value means
        // the block's top has scrolled out above.
        return view()->block(section)->mapTo(view()->scrollArea()->viewport(), QPoint(0, 0)).y();
    }
    void saveShot(const QString &name)
    {
        // Layouts changed by the last action settle before the picture is taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveScreenshot(&window, name);
    }
};
} // namespace

TEST(DesktopSettingsTest, ChoosingAnEntryScrollsItsBlockToTheTopAndSelectsIt)
{
    SettingsHarness h;
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::account);
    // Without a scroll range a choice starts no animation, and the checks below would have nothing
    // to observe.
    ASSERT_GT(h.bar()->maximum(), 0);
    h.choose(SettingsSection::typography);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::typography);
    EXPECT_TRUE(h.view()->isSidebarScrolling());
    h.finishAnimation();
    EXPECT_FALSE(h.view()->isSidebarScrolling());
    EXPECT_EQ(h.blockTop(SettingsSection::typography), 0);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::typography);
    auto *entry = h.window.findChild<QToolButton *>(u"desktop-settings-nav-typography"_s);
    EXPECT_TRUE(entry->isChecked());
    h.saveShot(u"settings-prompter-text-en.png"_s);

    h.choose(SettingsSection::prompter);
    h.finishAnimation();
    h.saveShot(u"settings-prompter-behavior-en.png"_s);
}

TEST(DesktopSettingsTest, TwoQuickChoicesLeaveOnlyTheSecondOnesCompletion)
{
    SettingsHarness h;
    h.choose(SettingsSection::prompter);
    const int first = h.view()->navigationGeneration();
    h.bar()->setValue(h.bar()->value() + 40); // the first animation is under way
    h.choose(SettingsSection::typography);
    // The counter rises by one for each choice that scrolls, so the manual scroll in between must
    // not have raised it.
    EXPECT_EQ(h.view()->navigationGeneration(), first + 1);
    // While the second animation runs, scrolling does not move the selection.
    h.bar()->setValue(h.bar()->maximum());
    // With tracking active, the end of the range would select the about section.
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::typography);
    EXPECT_TRUE(h.view()->isSidebarScrolling());
    h.finishAnimation();
    EXPECT_FALSE(h.view()->isSidebarScrolling());
    EXPECT_EQ(h.blockTop(SettingsSection::typography), 0);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::typography);
}

TEST(DesktopSettingsTest, ScrollingTracksTheSectionBeingReadAndTheEndSelectsAbout)
{
    SettingsHarness h;
    // Mapped to the scrolled content instead of the viewport, so the value does not depend on the
    // scroll position. With a top of 1000, a bar value of 967 puts the block 33 below the
    // viewport's top, and 968 puts it 32 below.
    const int top = h.view()->block(SettingsSection::prompter)->mapTo(h.view()->scrollArea()->widget(), QPoint()).y();
    // A block 32 below the viewport's top counts as reached; 33 does not.
    h.bar()->setValue(top - 33);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::typography);
    h.bar()->setValue(top - 32);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::prompter);
    h.bar()->setValue(h.bar()->maximum());
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::about);
}

TEST(DesktopSettingsTest, OnATallWindowChoosingOnlyChangesTheSelection)
{
    // A height of 6000 is meant to fit the whole content, which the next line confirms by the
    // empty scroll range.
    SettingsHarness h(EnglishLocalizations::instance(), {1100, 6000});
    ASSERT_EQ(h.bar()->maximum(), 0);
    h.choose(SettingsSection::sync);
    EXPECT_EQ(h.view()->selectedSection(), SettingsSection::sync);
    EXPECT_FALSE(h.view()->isSidebarScrolling());
    EXPECT_EQ(h.view()->navigationGeneration(), 0);
}

TEST(DesktopSettingsTest, RowsSpeakTheUiLanguageAndFollowALanguageChange)
{
    SettingsHarness h(JapaneseLocalizations::instance());
    h.choose(SettingsSection::typography);
    h.finishAnimation();
    // Looks the label up anew on each call, so it holds whether a language change rewrites the
    // labels or replaces them.
    auto text = [&](const QString &key) { return h.window.findChild<QLabel *>(key)->text(); };
    EXPECT_EQ(text(u"desktop-settings-title-typography"_s), u"テレプロンプター表示"_s);
    EXPECT_EQ(h.window.findChild<QPushButton *>(u"settings-typography-reading-band-middle"_s)->text(), u"中央"_s);
    h.saveShot(u"settings-prompter-text-ja.png"_s);

    // No events are processed before the next checks, so the page must have its new texts by the
    // time this call returns.
    setAppLocalizations(&h.window, SimplifiedChineseLocalizations::instance());
    EXPECT_EQ(text(u"desktop-settings-title-typography"_s), u"提词文字"_s);
    EXPECT_EQ(h.window.findChild<QPushButton *>(u"settings-typography-reading-band-middle"_s)->text(), u"中部"_s);
}

TEST(DesktopSettingsTest, TheScrollHandleStandsOutFromItsTrackInBothThemes)
{
    // WCAG's contrast ratio of two opaque colours (1 to 21), and a colour's relative luminance.
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        // Dividing the lighter by the darker makes the argument order irrelevant. White on black
        // gives 1.05 / 0.05 = 21, and equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const auto &[name, theme] : {std::pair{"light", buildLightTheme()}, std::pair{"dark", buildDarkTheme()}}) {
        SCOPED_TRACE(name);
        // Settings opened in that theme, as the app opens them.
        SettingsHarness h(EnglishLocalizations::instance(), {1100, 760}, theme);
        ASSERT_GT(h.bar()->maximum(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage shot = saveScreenshot(&h.window, u"settings-scroll-bar-%1.png"_s.arg(QLatin1String(name)));
        // At the top the handle starts the bar; the bar's last rows are track.
        const QRect bar(h.bar()->mapTo(&h.window, QPoint()), h.bar()->size());
        const int x = bar.center().x();
        const QColor track = shot.pixelColor(x, bar.bottom() - 2);
        int handleRows = 0;
        // Starts as the track colour, so if no row stands out the row count stays 0 and the check
        // after the loop fails.
        QColor handle = track;
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            const QColor pixel = shot.pixelColor(x, y);
            // Counts matching rows in total, not as one unbroken run, and keeps the colour of the
            // lowest one.
            if (contrast(pixel, track) >= 3.0) {
                ++handleRows;
                handle = pixel;
            }
        }
        EXPECT_GE(handleRows, 32) << "no handle that stands out from the track";
        // A handle reads as the thing that moves: darker than its track in the light theme, lighter in the dark.
        EXPECT_EQ(luminance(handle) > luminance(track), theme.colors.dark);
    }
}
