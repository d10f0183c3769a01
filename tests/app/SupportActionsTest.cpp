// The outward actions of the settings: legal pages, links, the feedback mail, sharing, rating,
// and the personal-information page.
#include "PageHarness.h"

#include "app/review/StoreReviewClient.h"
#include "app/ui/PersonalInformationPage.h"
#include "app/ui/SupportActions.h"
#include "core/AsyncSupport.h"
#include "core/BuildConfig.h"
#include "library/documents/ShareSheet.h"

#include "support/FutureWaiting.h"
#include <QLabel>
#include <QToolButton>
#include <QUrlQuery>

namespace {

// Keeps the text and origin of each shared text, then reports a failure as if the user had
// dismissed the sheet. Shared files succeed and are not recorded.
class RecordingShareSheet final : public ShareSheet
{
public:
    struct Shared {
        QString text;
        QRect origin;
    };
    QList<Shared> shared;
    QFuture<void> shareFile(const QString &, const QRect &, const QString &) override { return readyFuture(); }
    QFuture<void> shareText(const QString &text, const QRect &origin, const QString &, const QString &) override
    {
        // Recorded before the failure is returned, so the test can still see what was offered.
        shared.append({text, origin});
        return failedFuture(std::make_exception_ptr(std::runtime_error("dismissed")));
    }
};

// Availability can be switched between two calls on the same object, and the counter tells whether
// a review was asked for.
class FakeStoreReview final : public StoreReviewClient
{
public:
    bool available = false;
    int requests = 0;
    bool isAvailable() override { return available; }
    void requestReview() override { ++requests; }
};

// Used both as it is and with paths that begin with a slash, so the expectations below rely on it
// having no slash at its end.
const QString site = QString::fromUtf8(buildconfig::productSite);

} // namespace

TEST(SupportActionsLinks, LegalPagesFollowTheUiLanguage)
{
    struct Case {
        AppUiLanguage language;
        QString path;
    };
    for (const Case &c :
         {Case{AppUiLanguage::simplifiedChinese, "/zh-cn/"}, Case{AppUiLanguage::traditionalChinese, "/zh-tw/"},
          Case{AppUiLanguage::japanese, "/ja/"}, Case{AppUiLanguage::english, "/en/"}}) {
        EXPECT_EQ(legalPageUrl(LegalPage::privacy, c.language, "https://site.example/"),
                  QUrl("https://site.example" + c.path + "privacy/"));
        EXPECT_EQ(legalPageUrl(LegalPage::terms, c.language, "https://site.example"),
                  QUrl("https://site.example" + c.path + "terms/"));
    }

    // The language is not passed to openLegalPage, so /zh-tw/ in the result can only come from the
    // page's localizations.
    PageHarness harness({}, TraditionalChineseLocalizations::instance());
    openLegalPage(harness.page, LegalPage::privacy);
    // The launcher still records an address it fails to open, which is why both pages appear in
    // the list below.
    harness.launcher->launchWorks = false;
    openLegalPage(harness.page, LegalPage::terms); // fails without a word
    EXPECT_EQ(harness.launcher->launched, (QList<QUrl>{QUrl(site + "/zh-tw/privacy/"), QUrl(site + "/zh-tw/terms/")}));
    EXPECT_EQ(harness.message(), QString());
}

TEST(SupportActionsLinks, ExternalLinksReportEveryFailure)
{
    PageHarness harness;
    openExternalLink(harness.page, "https://oratelle.example/en/privacy/");
    EXPECT_EQ(harness.message(), QString());
    EXPECT_EQ(harness.launcher->launched, QList<QUrl>{QUrl("https://oratelle.example/en/privacy/")});

    // The mailto address in the list is well formed and fails only because no program handles
    // mail. The other entries are not usable links.
    harness.launcher->mailHandler = false;
    for (const QString &address : {QStringLiteral("http://exa mple.com/%%"), QStringLiteral("not a link"),
                                   QStringLiteral("mailto:support@oratelle.app"), QStringLiteral("")}) {
        // Every failure shows the same sentence, so the message of the previous round has to go
        // first or it would satisfy the check.
        harness.messages()->hideMessage();
        openExternalLink(harness.page, address);
        EXPECT_EQ(harness.message(), QStringLiteral("Unable to open the link.")) << address.toStdString();
    }
    // Here the address is fine and the launch itself fails.
    harness.launcher->launchWorks = false;
    harness.messages()->hideMessage();
    openExternalLink(harness.page, "https://oratelle.example/");
    EXPECT_EQ(harness.message(), QStringLiteral("Unable to open the link."));
}

TEST(SupportActionsMail, SubjectAndBodyArriveUnchangedAfterDecoding)
{
    // A space has to become %20 and not a plus sign, é becomes its two UTF-8 bytes %C3%A9, and the
    // marks at the end stay as they are.
    EXPECT_EQ(encodeUriComponent(QStringLiteral("a b&c?d/=é\n!*'()~-_.")),
              QByteArray("a%20b%26c%3Fd%2F%3D%C3%A9%0A!*'()~-_."));

    // Version, build number and system name are passed in, so the expected mail is the same on
    // every machine.
    const QUrl mail = feedbackMailUrl({"1.4.0", "27"}, "Debian GNU/Linux 12 (bookworm)", "help@oratelle.example");
    const QByteArray encoded = mail.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:help@oratelle.example?subject=%5BOratelle%5D%20Feedback&body=%0A%0A---%0A"))
        << encoded.toStdString();
    // The encoded form was checked above. Decoding it again shows that brackets, spaces and line
    // breaks survive the round trip.
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("[Oratelle] Feedback"));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              QStringLiteral("\n\n---\nApp Version: 1.4.0 (27)\nPlatform: linux Debian GNU/Linux 12 (bookworm)"));
}

TEST(SupportActionsMail, OnlyTheDesktopWindowReportsAMissingMailClient)
{
    // A fixed package info keeps the mail independent of the build under test.
    PageHarness harness({packageInfoProvider.overrideWithValue(PackageInfo{"1.4.0", "27"})});
    harness.launcher->mailHandler = false;
    sendFeedbackMail(harness.page, SupportSurface::settingsScreen);
    EXPECT_EQ(harness.message(), QString());
    // Without a mail handler nothing is launched at all. The surface only decides whether the user
    // is told.
    EXPECT_TRUE(harness.launcher->launched.isEmpty());
    sendFeedbackMail(harness.page, SupportSurface::desktop);
    EXPECT_EQ(harness.message(), QStringLiteral("Unable to open the link."));

    harness.launcher->mailHandler = true;
    for (const SupportSurface surface : {SupportSurface::settingsScreen, SupportSurface::desktop})
        sendFeedbackMail(harness.page, surface);
    ASSERT_EQ(harness.launcher->launched.size(), 2);
    EXPECT_EQ(harness.launcher->launched.at(0).scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(harness.launcher->launched.at(0).path(), QString::fromUtf8(buildconfig::supportEmail));
    // With a handler the surface makes no difference to the mail.
    EXPECT_EQ(harness.launcher->launched.at(0), harness.launcher->launched.at(1));
}

TEST(SupportActionsShare, SharesTheRecommendationWithTheSurfacesAddress)
{
    // The test keeps the concrete type to read the records, while the provider needs a pointer to
    // the base class. Both pointers share one object.
    auto sheet = std::make_shared<RecordingShareSheet>();
    PageHarness harness({shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(sheet))},
                        JapaneseLocalizations::instance());
    // Each surface gets its own rectangle, so the test can tell whether it is handed on. The
    // settings screen drops it and shares the store page, and the desktop keeps it and shares the
    // product site.
    QFuture<void> screen = shareApp(harness.page, SupportSurface::settingsScreen, QRect(1, 2, 3, 4));
    QFuture<void> desktop = shareApp(harness.page, SupportSurface::desktop, QRect(10, 20, 300, 48));
    EXPECT_TRUE(waitUntil([&] { return screen.isFinished() && desktop.isFinished(); }));
    EXPECT_EQ(futureFailure(desktop), nullptr); // a dismissed sheet is no failure
    ASSERT_EQ(sheet->shared.size(), 2);
    const QString sentence =
        QStringLiteral("Oratelle をチェックしてください - クリエイター向けのすばらしいテレプロンプターアプリです!");
    EXPECT_EQ(sheet->shared.at(0).text, sentence + "\n" + QString::fromUtf8(buildconfig::storePageUrl));
    EXPECT_EQ(sheet->shared.at(0).origin, QRect());
    EXPECT_EQ(sheet->shared.at(1).text, sentence + "\n" + site);
    EXPECT_EQ(sheet->shared.at(1).origin, QRect(10, 20, 300, 48));
}

TEST(SupportActionsRate, InAppReviewFirstElseTheStorePage)
{
    auto review = std::make_shared<FakeStoreReview>();
    PageHarness harness({storeReviewClientProvider.overrideWithValue(std::shared_ptr<StoreReviewClient>(review))});
    // With the review available, one request is made and no page opens.
    review->available = true;
    onRateUs(*harness.container);
    EXPECT_EQ(review->requests, 1);
    EXPECT_TRUE(harness.launcher->launched.isEmpty());
    review->available = false;
    onRateUs(*harness.container);
    // Still 1 from the first call: an unavailable review is not requested, and the store page
    // opens instead.
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(harness.launcher->launched, QList<QUrl>{QUrl(QString::fromUtf8(buildconfig::storePageUrl))});
}

TEST(SupportActionsPage, ListsWhatIsCollectedAndShared)
{
    PageHarness harness({}, SimplifiedChineseLocalizations::instance());
    auto *page = new PersonalInformationPage;
    harness.navigator->push(page, QStringLiteral("personal_information"));
    drainEvents();
    const QStringList texts = page->texts();
    // Checked with ASSERT because the fixed indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.at(0), QStringLiteral("以下内容仅列出当前版本实际会收集或共享的信息；"));
    EXPECT_EQ(texts.at(1), QStringLiteral("已收集个人信息清单"));
    EXPECT_EQ(texts.at(7), QStringLiteral("与第三方共享个人信息清单"));
    EXPECT_EQ(texts.at(9), QString::fromUtf8(buildconfig::analyticsServiceName) +
                               QStringLiteral("：用于匿名分析、功能统计、崩溃排查和性能监测。"));
    EXPECT_EQ(page->findChild<QLabel *>("personal-information-title")->text(), QStringLiteral("收集/共享个人信息清单"));
    // The page is already open, so the new language has to reach it without the test building it
    // again.
    setAppLocalizations(&harness.window, EnglishLocalizations::instance());
    EXPECT_EQ(page->texts().at(11),
              QStringLiteral("We do not sell your personal information. If you use only the offline "
                             "local prompting features, the related data usually stays on your device."));
    // Lets pending layout and paint events run before the picture is taken.
    drainEvents();
    PageHarness::saveShot(&harness.window, QStringLiteral("personal-information-en.png"));
    QTest::mouseClick(page->findChild<QToolButton *>("personal-information-back"), Qt::LeftButton);
    // The page beneath is left, so going back removes just the pushed page.
    EXPECT_EQ(harness.navigator->depth(), 1);
}
