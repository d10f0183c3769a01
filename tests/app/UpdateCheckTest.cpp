// The update check: reading release rows, comparing versions, the backend's remote procedure,
// the "Check for Updates" flow, the dialog's links and the automatic check after the first frame.
#include "PageHarness.h"
#include "support/account/AccountTestSupport.h"

#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "app/ui/HomeWrappers.h"
#include "app/ui/UpdatePrompts.h"
#include "app/update/UpdateChecker.h"
#include "core/Log.h"
#include "core/PackageInfo.h"

#include "support/FutureWaiting.h"
#include "support/LogCapture.h"
#include <QLabel>
#include <gmock/gmock.h>

namespace {

// Builds one row as the backend would send it. The build is a QVariant so that a test can send it
// as text ("28") or as a number (28).
QVariantMap releaseRow(const QString &version, const QVariant &build,
                       const QString &publishedAt = QStringLiteral("2026-05-01T10:00:00Z"))
{
    QVariantMap row{{"channel", "self_host"},
                    {"platform", "linux"},
                    {"version", version},
                    {"build_number", build},
                    {"artifact_url", "https://downloads.example/oratelle.tar.gz"},
                    {"page_url", "https://oratelle.example/download"},
                    {"release_notes", "  Faster start.\n"},
                    {"version_code", 10},
                    {"file_size_bytes", "1024"},
                    {"is_mandatory", false},
                    {"sha256", "00"},
                    {"artifact_key", "k"}};
    // The test is for null, not for empty. QString() leaves the key out of the row, while an empty
    // literal stays in as an empty value. The parser has to refuse both, and they are different
    // inputs.
    if (!publishedAt.isNull())
        row.insert("published_at", publishedAt);
    return row;
}

// The backend's release RPC on the local TLS server; the answer is what the test sets.
struct ReleaseBackend {
    TestBackend server;
    // The route reads answer and status when a request arrives, so a test can change them between
    // two calls without adding the route again. The default, an empty list, means there is no
    // release.
    QVariant answer = QVariantList{};
    int status = 200;
    std::shared_ptr<BackendClient> client;

    ReleaseBackend()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        // The handler captures this, so the object has to stay where it was built. A copy or a
        // move would leave the route reading the old object's answer and status.
        server.route("POST", "/rest/v1/rpc/get_latest_app_release", [this](const TestRequest &) {
            if (status != 200)
                return TestResponse::json(status, QVariantMap{{"message", "function failed"}, {"code", "P0001"}});
            return TestResponse::json(200, answer);
        });
        client = std::make_shared<BackendClient>(server.url(), QStringLiteral("anon-key"), trustingClient());
    }
    // The installed app defaults to 1.4.0 build 27. A row with 1.4.0 and build 28 is then newer by
    // its build alone, and build 27 is the same release.
    std::vector<ProviderOverride> overrides(const PackageInfo &installed = {"1.4.0", "27"}) const
    {
        return {backendClientProvider.overrideWithValue(client), packageInfoProvider.overrideWithValue(installed)};
    }
};

} // namespace

TEST(UpdateCheckRelease, ReadsRowsLoosely)
{
    struct Case {
        QVariant value;
        qint64 expected;
    };
    // Text has to be a whole number: "27" gives 27, but "27.0" gives 0 like any unreadable value.
    // The last value is 2^53 + 1, which a double would round to 9007199254740992, so it shows that
    // large integers do not pass through floating point.
    for (const Case &c :
         {Case{27, 27}, Case{QStringLiteral("27"), 27}, Case{QStringLiteral("27.0"), 0}, Case{QStringLiteral("abc"), 0},
          Case{QVariant(), 0}, Case{qint64(9007199254740993), 9007199254740993}})
        EXPECT_EQ(parseIntLoose(c.value), c.expected) << c.value.toString().toStdString();

    // The text build "28" arrives as the number 28. The notes keep their outer spaces and line
    // break here; they are trimmed only for the dialog.
    const AppRelease release = parseAppRelease(releaseRow("1.4.0", "28"));
    EXPECT_EQ(release, (AppRelease{"1.4.0", 28, "https://downloads.example/oratelle.tar.gz",
                                   "https://oratelle.example/download", "  Faster start.\n"}));
    // Only the date is required. A missing field and a null version both fall back to the defaults
    // of AppRelease. The date also shows that a space instead of the T, six fraction digits and a
    // two-digit offset are accepted.
    QVariantMap sparse{{"published_at", "2026-05-01 10:00:00.123456+00"}, {"version", QVariant()}};
    EXPECT_EQ(parseAppRelease(sparse), AppRelease{});
    // A missing, an empty and an unreadable date each throw instead of giving a release without a
    // date.
    for (const QString &published : {QString(), QStringLiteral(""), QStringLiteral("yesterday")})
        EXPECT_THROW(parseAppRelease(releaseRow("1.4.0", 28, published)), ReleaseFormatError)
            << published.toStdString();
    for (const QString &published : {QStringLiteral("2026-05-01"), QStringLiteral("2026-05-01T10:00:00.5+02:00")})
        EXPECT_NO_THROW(parseAppRelease(releaseRow("1.4.0", 28, published))) << published.toStdString();
}

TEST(UpdateCheckRelease, ComparesVersionPartsAsNumbersThenBuilds)
{
    struct Case {
        QString installedVersion;
        QString installedBuild;
        QString version;
        qint64 build;
        bool newer;
    };
    // Versions are compared part by part and the build only breaks a tie: 1.10.0 beats 1.9.9
    // because 10 > 9, even against build 99. Letters are dropped from a part, so "v1" is 1 and
    // "3-beta4" is 34, which beats 33. Missing parts count as 0, so 1.4 is older than 1.4.0.1. The
    // last two rows hold parts too large for 64 bits: there the number with more digits is larger,
    // and with equal length the digits decide.
    const Case cases[] = {
        {"1.4.0", "27", "1.4.0", 28, true},
        {"1.4.0", "27", "1.4.0", 27, false},
        {"1.10.0", "1", "1.9.9", 99, false},
        {"1.9.9", "1", "1.10.0", 0, true},
        {"1.4.0", "1", "v1.5.0", 0, true},
        {"1.5.0", "1", "v1.5.0", 1, false},
        {"1.2.33", "1", "1.2.3-beta4", 0, true}, // 1, 2, 34
        {"1.4", "1", "1.4.0.1", 0, true},
        {"1.4.0", "x", "1.4.0", 1, true}, // an unreadable build counts as 0
        {"1.010", "1", "1.10", 1, false}, // leading zeros do not count
        {"1.99999999999999999999998", "1", "1.99999999999999999999999", 0, true},
        {"1.100000000000000000000000", "1", "1.99999999999999999999999", 0, false},
    };
    for (const Case &c : cases) {
        // The installed build comes before the installed version in this call, the reverse of the
        // order in Case. Both are strings, so swapped arguments would still compile.
        EXPECT_EQ(isNewerRelease(c.installedBuild, c.installedVersion, AppRelease{c.version, c.build}), c.newer)
            << c.installedVersion.toStdString() << "+" << c.installedBuild.toStdString() << " vs "
            << c.version.toStdString() << "+" << c.build;
    }
}

TEST(UpdateCheckBackend, AsksForTheChannelAndPlatformAndReadsTheAnswer)
{
    REQUIRE_TEST_CERTIFICATES();
    ReleaseBackend backend;
    UpdateChecker checker(backend.client, {"1.4.0", "27"});

    // The versions are equal, so build 28 against the installed 27 is what makes this an update.
    // The older second row must not change the result.
    backend.answer = QVariantList{releaseRow("1.4.0", "28"), releaseRow("0.1.0", 1)};
    const std::optional<AppRelease> newer = waitFor(checker.checkForUpdate());
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->buildNumber, 28);
    const TestRequest request = backend.server.requestsTo("/rest/v1/rpc/get_latest_app_release").last();
    EXPECT_EQ(request.jsonBody(), (QVariantMap{{"p_channel", "self_host"}, {"p_platform", "linux"}}));

    backend.answer = releaseRow("1.4.1", 1); // one row as a map
    EXPECT_EQ(waitFor(checker.fetchLatestRelease())->version, QStringLiteral("1.4.1"));
    // The backend does have a release here, but 1.3.0 is older than the installed 1.4.0, so the
    // check returns nothing where a plain fetch would return the row.
    backend.answer = QVariantList{releaseRow("1.3.0", 1)};
    EXPECT_FALSE(waitFor(checker.checkForUpdate()).has_value());
    // An empty list, a list whose element is no row and a null answer all mean "no release" and
    // not an error.
    for (const QVariant &nothing : {QVariant(QVariantList{}), QVariant(QVariantList{42}), QVariant()}) {
        backend.answer = nothing;
        EXPECT_FALSE(waitFor(checker.fetchLatestRelease()).has_value());
    }
    // The null date drops published_at from the row. Although 9.0.0 would be newer, the check
    // fails with an error naming the field and does not offer the release.
    backend.answer = QVariantList{releaseRow("9.0.0", 1, QString())};
    EXPECT_THAT(failureOf(checker.checkForUpdate()).toStdString(), ::testing::HasSubstr("published_at"));
    // With a failing status the route ignores answer, and the message from the error body is what
    // reaches the caller.
    backend.status = 500;
    EXPECT_EQ(failureOf(checker.checkForUpdate()), QStringLiteral("function failed"));
    // Without a client the check still returns a future, which fails with some text. The temporary
    // checker lives until the end of the whole expression, so it outlasts the wait inside
    // failureOf.
    EXPECT_FALSE(failureOf(UpdateChecker(nullptr, {"1.4.0", "27"}).checkForUpdate()).isEmpty());
}

TEST(UpdateCheckManual, ReportsEachOutcomeOnThePage)
{
    REQUIRE_TEST_CERTIFICATES();
    ReleaseBackend backend;
    PageHarness harness(backend.overrides());

    backend.answer = QVariantList{releaseRow("1.4.0", "27")};
    waitFor(checkForUpdatesManually(harness.page));
    EXPECT_EQ(harness.message(), QStringLiteral("You're already on the latest version."));

    // "soon" is no date, so the parser's error reaches the page behind the "Error: " prefix.
    backend.answer = QVariantList{releaseRow("1.4.0", 1, QStringLiteral("soon"))};
    waitFor(checkForUpdatesManually(harness.page));
    EXPECT_THAT(harness.message().toStdString(), ::testing::StartsWith("Error: "));

    // A refused connection gets its own wording instead of the "Error: " form. The server has to
    // resume afterwards, or the dialog step below would get no release.
    backend.server.refuse();
    waitFor(checkForUpdatesManually(harness.page));
    EXPECT_EQ(harness.message(), QStringLiteral("Network unavailable. Please check your connection and try again."));
    backend.server.resume();

    backend.answer = QVariantList{releaseRow("1.4.0", "28")};
    // The future is kept and not waited for at once, because the dialog has to be read and clicked
    // in between.
    QFuture<void> check = checkForUpdatesManually(harness.page);
    ASSERT_TRUE(waitUntil([] { return PageHarness::dialog(QStringLiteral("update-dialog")) != nullptr; }));
    QDialog *dialog = PageHarness::dialog(QStringLiteral("update-dialog"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("update-dialog-title"))->text(),
              QStringLiteral("Update Available"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("update-dialog-body"))->text(),
              QStringLiteral(
                  "A newer build is available: 1.4.0 (build 28). You can download it now or dismiss this prompt."));
    // The row's notes were "  Faster start.\n"; the label shows them without the outer white
    // space.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("update-dialog-notes"))->text(),
              QStringLiteral("Faster start."));
    PageHarness::saveShot(dialog, QStringLiteral("update-dialog-en.png"));
    PageHarness::click(dialog, QStringLiteral("update-dialog-later"));
    EXPECT_TRUE(waitUntil([&] { return check.isFinished(); }));
    EXPECT_EQ(PageHarness::dialog(QStringLiteral("update-dialog")), nullptr);
}

TEST(UpdateCheckDialog, OpensOnlyWebAddressesAndStaysOpen)
{
    PageHarness harness;
    // The page address is empty, so the page button has to use the artifact address, and that one
    // is not a web address. The notes are empty as well.
    AppRelease release{"2.0.0", 3, QStringLiteral("file:///etc/passwd"), QString(), QString()};
    showUpdateDialog(harness.page, release);
    QDialog *dialog = PageHarness::dialog(QStringLiteral("update-dialog"));
    ASSERT_NE(dialog, nullptr);
    // Empty notes create no label at all, not an empty one.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("update-dialog-notes")), nullptr);

    PageHarness::click(dialog, QStringLiteral("update-dialog-open-page")); // falls back to the artifact
    EXPECT_EQ(harness.message(), QStringLiteral("Unable to open the download link."));
    // The address is turned down before the launcher is asked; the message alone would not show
    // that.
    EXPECT_TRUE(harness.launcher->launched.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    // The page address wins over the artifact; the artifact has its own button.
    dialog->close();
    release.pageUrl = QStringLiteral("https://oratelle.example/download");
    release.artifactUrl = QStringLiteral("https://downloads.example/a.tar.gz");
    showUpdateDialog(harness.page, release);
    // The dialog is looked up again because the old pointer belongs to the one just closed.
    dialog = PageHarness::dialog(QStringLiteral("update-dialog"));
    PageHarness::click(dialog, QStringLiteral("update-dialog-open-page"));
    PageHarness::click(dialog, QStringLiteral("update-dialog-direct-download"));
    EXPECT_EQ(harness.launcher->launched,
              (QList<QUrl>{QUrl("https://oratelle.example/download"), QUrl("https://downloads.example/a.tar.gz")}));
    EXPECT_TRUE(dialog->isVisible());

    // The launcher now reports failure for an acceptable address. The earlier message has the same
    // text, so it is hidden first; otherwise the last check could pass on what was left over.
    harness.launcher->launchWorks = false;
    harness.messages()->hideMessage();
    PageHarness::click(dialog, QStringLiteral("update-dialog-direct-download"));
    EXPECT_EQ(harness.message(), QStringLiteral("Unable to open the download link."));
}

TEST(UpdateCheckHost, ChecksOnceAfterTheFirstFrameAndStaysQuietOnFailure)
{
    REQUIRE_TEST_CERTIFICATES();
    ReleaseBackend backend;
    backend.answer = QVariantList{releaseRow("1.5.0", 1)};
    {
        // The inner block destroys this page and its host before the failure cases build new ones
        // on the same backend.
        PageHarness harness(backend.overrides());
        auto *host = new UpdateCheckHost(new QWidget, harness.page);
        // Creating the host schedules nothing; the check waits until the widget has been shown.
        EXPECT_FALSE(host->checkScheduled());
        host->resize(400, 300);
        host->show();
        ASSERT_TRUE(waitUntil([&] { return PageHarness::dialog(QStringLiteral("update-dialog")) != nullptr; }));
        // This asks for another paint while the dialog is open, and the repaint below forces one
        // after the check has ended. Neither may start a second check, which is why exactly one
        // request is expected.
        host->update();
        QTest::qWait(0);
        PageHarness::click(PageHarness::dialog(QStringLiteral("update-dialog")), QStringLiteral("update-dialog-later"));
        EXPECT_TRUE(waitUntil([&] { return host->automaticCheck() && host->automaticCheck()->isFinished(); }));
        host->repaint();
        drainEvents();
        EXPECT_EQ(backend.server.requestsTo("/rest/v1/rpc/get_latest_app_release").size(), 1);
    }

    // Capturing starts here, so lines from the successful check above are not counted.
    ProgressLineCapture progress;
    // The reachable case has to come first because refuse() is not undone. In that run the date
    // "never" makes the parser fail; in the second run the connection fails before the row
    // matters.
    for (const bool reachable : {true, false}) {
        backend.answer = QVariantList{releaseRow("1.5.0", 1, QStringLiteral("never"))};
        if (!reachable)
            backend.server.refuse();
        PageHarness harness(backend.overrides());
        auto *host = new UpdateCheckHost(new QWidget, harness.page);
        host->resize(400, 300);
        host->show();
        ASSERT_TRUE(waitUntil([&] { return host->automaticCheck() && host->automaticCheck()->isFinished(); }))
            << "reachable " << reachable << " scheduled " << host->checkScheduled();
        // Unlike the manual check, the automatic one shows neither a dialog nor a message when it
        // fails.
        EXPECT_EQ(PageHarness::dialog(QStringLiteral("update-dialog")), nullptr);
        EXPECT_EQ(harness.message(), QString());
    }
    const QStringList debugLines = progress.lines.filter(QLatin1String("SelfHostUpdate"));
    ASSERT_EQ(debugLines.size(), 1) << debugLines.join('\n').toStdString(); // the network failure is not logged
    EXPECT_THAT(debugLines.first().toStdString(), ::testing::StartsWith("[SelfHostUpdate] Check failed: "));
}
