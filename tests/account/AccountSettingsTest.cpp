// The account settings: the rows, the sign-out dialog and the account deletion,
// driven by clicks and keys against the local TLS backend.
#include "AccountFixture.h"
#include "SyncTestSupport.h"
#include "account/ui/AccountAvatar.h"
#include "account/ui/AccountSettingsRows.h"
#include "account/ui/DeleteAccountDialog.h"
#include "account/ui/LoginScreen.h"
#include "account/ui/SignOutDialog.h"
#include "core/ui/AppTheme.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptRepository.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The dialogs and rows tested here touch scripts and the sync cursor as well as the session. All
// of them are reached through one SyncDevice, whose container is passed to the widgets.
struct AccountSettingsTest : SyncFixture {
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    std::shared_ptr<AnalyticsService> analytics =
        std::make_shared<AnalyticsService>(analyticsClient, "key", "https://a.example");
    std::unique_ptr<SyncDevice> device;
    // The settings page in its message area.
    QWidget *page = new QWidget;
    // The area is built around page, so page has to be declared, and thereby initialised, before
    // it.
    MessageArea area{page};

    void SetUp() override
    {
        SyncFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this check the rest would go on with hosts that may not be usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        analytics->setupAnalytics();
        open();
        area.resize(700, 500);
        area.show();
    }

    // Replaces the device, so container references and scripts taken from the old one are no
    // longer of use and the test has to sign in again. The new device is complete before the
    // assignment destroys the old one. Without a service argument, events go to the one prepared
    // in SetUp.
    void open(std::vector<ProviderOverride> extra = {}, std::shared_ptr<AnalyticsService> service = nullptr)
    {
        extra.push_back(analyticsServiceProvider.overrideWithValue(service ? service : analytics));
        // The directory is looked up when the function runs, not here: at this point device is
        // still the old one, or null on the first call.
        extra.push_back(avatarCacheProvider.overrideWith(
            [this](ProviderRef &) { return std::make_shared<AvatarCache>(device->dir.path()); }));
        device = std::make_unique<SyncDevice>(hosts, std::move(extra));
    }
    ProviderContainer &container() { return *device->container; }
    bool signedIn() { return container().read(currentUserProvider).has_value(); }
    int scriptCount() { return int(device->scripts().getAll().size()); }
    // Two scripts, the first synchronised.
    std::pair<OraScript, OraScript> syncedAndLocal()
    {
        device->signIn("ada@example.com");
        const OraScript synced = device->create("Synced");
        EXPECT_TRUE(device->run().success);
        // Created after the only sync run, so this script has never been sent; that is what sets
        // it apart from the first.
        const OraScript local = device->create("Local");
        EXPECT_TRUE(device->cursor().has_value());
        // Both are read again from the repository, because the copy returned by create() dates
        // from before the run.
        return {*device->scripts().get(synced.id), *device->scripts().get(local.id)};
    }
};
} // namespace

TEST_F(AccountSettingsTest, SignOutWithTheBoxCheckedLeavesNoScript)
{
    syncedAndLocal();
    SignOutDialog dialog(container(), page);
    dialog.open();
    EXPECT_TRUE(dialog.clearLocalBox()->isChecked()) << "checked at first";
    saveScreenshot(&dialog, "sign-out-dialog.png");
    QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    // The click only starts the sign-out. These checks see the state in between, with both buttons
    // off so that it can be neither started twice nor cancelled halfway.
    EXPECT_TRUE(dialog.isSigningOut());
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scriptCount(), 0);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(device->cursor());
    // The count is exact, so a second report of the same sign-out would fail here too.
    EXPECT_EQ(analyticsClient->named("user_signed_out").size(), 1);
}

TEST_F(AccountSettingsTest, SignOutWithTheBoxClearedDetachesTheScripts)
{
    // Without analytics the sign-out still completes.
    auto idle = std::make_shared<AnalyticsService>(analyticsClient, "key", "https://a.example");
    // This service wraps the same recording client, but setupAnalytics() is not called on it,
    // unlike the one from SetUp.
    open({}, idle);
    const auto [synced, local] = syncedAndLocal();
    SignOutDialog dialog(container(), page);
    dialog.open();
    // The box starts checked, so a single click clears it.
    QTest::mouseClick(dialog.clearLocalBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog.clearLocalOnSignOut());
    // Called directly, performSignOut() gives a future to wait on, so the end is known without
    // polling the dialog.
    waitFor(dialog.performSignOut());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(signedIn());
    const OraScript afterSynced = *device->scripts().get(synced.id);
    const OraScript afterLocal = *device->scripts().get(local.id);
    // The old uuid was used in the sync run, so the detached script gets another one and loses
    // lastSyncedAt, which leaves it like a script that was never sent. The local script was never
    // sent and keeps its uuid. The content must survive in either case.
    EXPECT_NE(afterSynced.uuid, synced.uuid) << "a synchronised script gets a new identity";
    EXPECT_FALSE(afterSynced.lastSyncedAt);
    EXPECT_EQ(afterLocal.uuid, local.uuid);
    EXPECT_EQ(afterSynced.content, synced.content);
    EXPECT_FALSE(device->cursor());
}

TEST_F(AccountSettingsTest, AFailedSignOutKeepsTheDialogOpenWithTheError)
{
    device->signIn("ada@example.com");
    device->create("Kept");
    // Replaces the logout answer with a server error whose msg text can be recognised again in the
    // dialog.
    hosts.primary.route("POST", "/auth/v1/logout", [](const TestRequest &) {
        return TestResponse::json(500, QVariantMap{{"msg", "logout broke"}});
    });
    SignOutDialog dialog(container(), page);
    dialog.open();
    QTest::mouseClick(dialog.clearLocalBox(), Qt::LeftButton);
    waitFor(dialog.performSignOut());
    EXPECT_TRUE(dialog.isVisible());
    // The next line dereferences the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(dialog.signOutError());
    EXPECT_TRUE(dialog.signOutError()->contains("logout broke")) << dialog.signOutError()->toStdString();
    // isVisibleTo() asks about the label relative to the dialog, so the answer depends on the
    // label's own state and not on the windows around it.
    EXPECT_TRUE(dialog.findChild<QLabel *>("sign-out-error")->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    EXPECT_EQ(scriptCount(), 1);
    // Escape closes it again once nothing runs.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AccountSettingsTest, TheDeleteButtonNeedsTheBoxAndTheWord)
{
    device->signIn("ada@example.com");
    struct Case {
        const char *typed;
        bool acknowledged;
        bool enabled;
    };
    // Neither condition is enough alone: "DELETE" without the box and an empty field with it both
    // leave the button off. " delete " passes, so the typed case and the blanks around the word do
    // not count, while "DELET" is one letter short.
    const Case cases[] = {
        {"delete", false, false}, {" delete ", true, true}, {"DELET", true, false},
        {"DELETE", false, false}, {"DELETE", true, true},   {"", true, false},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, so that the box and the field start out empty.
        DeleteAccountDialog dialog(container(), &area, page);
        dialog.open();
        QTest::keyClicks(dialog.confirmationField(), c.typed);
        // A plain click would land in the middle of the widget, which misses the clickable part
        // when the widget is wider than its indicator and label. The point 8 pixels from the left
        // edge, at half height, hits the indicator.
        if (c.acknowledged)
            QTest::mouseClick(dialog.acknowledgeBox(), Qt::LeftButton, {},
                              QPoint(8, dialog.acknowledgeBox()->height() / 2));
        EXPECT_EQ(dialog.isAcknowledged(), c.acknowledged) << c.typed;
        EXPECT_EQ(dialog.deleteButton()->isEnabled(), c.enabled) << '"' << c.typed << '"';
    }
    DeleteAccountDialog dialog(container(), &area, page);
    dialog.resize(480, dialog.sizeHint().height());
    dialog.open();
    // The box is ticked before the word is typed, the reverse of the loop above, so the button has
    // to react to whichever condition is met last.
    QTest::mouseClick(dialog.acknowledgeBox(), Qt::LeftButton, {}, QPoint(8, dialog.acknowledgeBox()->height() / 2));
    QTest::keyClicks(dialog.confirmationField(), "delete");
    EXPECT_EQ(dialog.confirmationField()->text(), "DELETE") << "letters become capitals as typed";
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    saveScreenshot(&dialog, "delete-account-dialog.png");
}

TEST_F(AccountSettingsTest, ARefusedDeletionChangesNothing)
{
    syncedAndLocal();
    // The refusal comes with status 200 and shows only in the body, so the status alone must not
    // count as a deletion.
    auth->deleteAccountAnswer = TestResponse::json(200, QVariantMap{{"success", false}});
    DeleteAccountDialog dialog(container(), &area, page);
    dialog.open();
    QTest::mouseClick(dialog.acknowledgeBox(), Qt::LeftButton, {}, QPoint(8, dialog.acknowledgeBox()->height() / 2));
    QTest::keyClicks(dialog.confirmationField(), "DELETE");
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isDeleting());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled()) << "disabled while deleting";
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog.isDeleting(); }));
    // The status code is null because the request itself succeeded. The Chinese text is the
    // service's default for a refusal that gives no error of its own.
    EXPECT_EQ(area.currentText(),
              "Delete account failed: AuthException(message: 删除账号失败, statusCode: null, code: null)");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.deleteButton()->isEnabled()) << "usable again";
    // Session, scripts and cursor are all still there, so nothing local may be cleared before the
    // server has agreed.
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(scriptCount(), 2);
    EXPECT_TRUE(device->cursor());
}

TEST_F(AccountSettingsTest, ADeletionClearsLocalDataSignsOutAndReportsWhatFailed)
{
    struct Case {
        bool scriptsFail;
        QString message;
    };
    // In the second case the account is already gone on the server, so a local failure must not be
    // reported as a failed deletion. The message names the part that failed, "scripts", and the
    // reason thrown, "disk full".
    const Case cases[] = {
        {false, "Account deleted."},
        {true, "Account deleted, but some local data could not be cleared: scripts: disk full"},
    };
    for (const Case &c : cases) {
        std::vector<ProviderOverride> extra;
        if (c.scriptsFail)
            extra.push_back(scriptRepositoryProvider.overrideWith([this](ProviderRef &) {
                // Works on the device's own database, but its first function throws when called.
                // The scripts are expected to be gone in this case as well, so the error must not
                // bring them back or stop the sign-out.
                return std::make_shared<ScriptRepository>(
                    device->service.database(), [] { throw std::runtime_error("disk full"); },
                    [] { return QDateTime::currentDateTimeUtc(); });
            }));
        // Each case starts on a fresh device, while the message area and the recording client are
        // shared by both. That is why the events are cleared below and the message is hidden at
        // the end of the pass.
        open(std::move(extra));
        syncedAndLocal();
        analyticsClient->events.clear();
        // The desktop form: its message area outlives the dialog.
        auto *dialog = openDeleteAccountDialog(container(), &area, page);
        QTest::mouseClick(dialog->acknowledgeBox(), Qt::LeftButton, {},
                          QPoint(8, dialog->acknowledgeBox()->height() / 2));
        QTest::keyClicks(dialog->confirmationField(), "DELETE");
        // The dialog may be deleted once it closes. The QPointer turns null in that case, whereas
        // the plain pointer would dangle after the wait.
        const QPointer<DeleteAccountDialog> alive(dialog);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // The wait looks at the message area because the dialog may already be gone and could then
        // not be asked for its state.
        ASSERT_TRUE(waitUntil([&] { return !area.currentText().isEmpty(); }));
        EXPECT_EQ(area.currentText(), c.message);
        EXPECT_TRUE(!alive || !alive->isVisible()) << "the dialog closed";
        EXPECT_FALSE(signedIn());
        EXPECT_EQ(scriptCount(), 0);
        EXPECT_FALSE(device->cursor());
        EXPECT_EQ(analyticsClient->named("user_account_deleted").size(), 1);
        // A text left over from this case would end the next case's wait at once.
        area.hideMessage();
    }
}

TEST_F(AccountSettingsTest, TheSettingsScreenFormReportsOnlyWhileTheScreenIsShown)
{
    device->signIn("ada@example.com");
    auth->deleteAccountAnswer = TestResponse::json(500, QVariantMap{{"msg", "boom"}});
    // The tile is given no message area, only its parent; its messages are still expected in the
    // area around page.
    DeleteAccountTile tile(container(), page);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    tile.show();
    QTest::mouseClick(&tile, Qt::LeftButton);
    // The click does not hand out the dialog, so it is searched for among the children of the
    // window.
    auto *dialog = page->window()->findChild<DeleteAccountDialog *>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->acknowledgeBox(), Qt::LeftButton, {}, QPoint(8, dialog->acknowledgeBox()->height() / 2));
    QTest::keyClicks(dialog->confirmationField(), "DELETE");
    // Shown: the refusal is reported there.
    waitFor(dialog->onDeleteAccountConfirmed());
    EXPECT_TRUE(area.currentText().startsWith("Delete account failed: ")) << area.currentText().toStdString();
    area.hideMessage();

    // Holding the answer opens a gap between the request and its result, in which the screen can
    // be hidden.
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    const QFuture<void> deletion = dialog->onDeleteAccountConfirmed();
    // Hiding the area before the request has arrived would test a screen that was gone from the
    // beginning.
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    area.hide(); // the settings screen went away meanwhile
    // Answering is switched on again before the release, so that requests which follow are not
    // held in their turn.
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    hosts.primary.releaseHeld();
    waitFor(deletion);
    // The first message was hidden above, so an empty text shows that the second refusal was not
    // reported.
    EXPECT_EQ(area.currentText(), "");
    EXPECT_TRUE(signedIn());
}

TEST_F(AccountSettingsTest, AccountRowsFollowTheUser)
{
    // Title and subtitle of the settings screen's row.
    struct Case {
        std::optional<QString> email;
        QString fullName;
        QString title;
        QString subtitle;
    };
    // A full name becomes the title and moves the e-mail to the subtitle. Without a name the
    // e-mail is the title and the subtitle stays empty. With neither the title is "Guest",
    // although there is a user.
    const Case cases[] = {
        {QString("ada@example.com"), "Ada Lovelace", "Ada Lovelace", "ada@example.com"},
        {QString("ada@example.com"), "", "ada@example.com", ""},
        {std::nullopt, "", "Guest", ""},
    };
    for (const Case &c : cases) {
        AuthUser user;
        user.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        user.email = c.email;
        // For an empty name the key is left out altogether, so these cases cover absent metadata
        // and not an empty value.
        if (!c.fullName.isEmpty())
            user.userMetadata.insert("full_name", c.fullName);
        // The user is given as a fixed value, so no session and no server request is needed for
        // the rows.
        ProviderContainer fixed(
            {currentUserProvider.overrideWithValue(std::optional<AuthUser>(user)),
             avatarCacheProvider.overrideWithValue(std::make_shared<AvatarCache>(device->dir.path()))});
        AccountSection section(fixed);
        EXPECT_EQ(section.titleText(), c.title);
        EXPECT_EQ(section.subtitleText(), c.subtitle);
        // Even the "Guest" case has a user, so the button offers to sign out and the row does not
        // lead to the login page.
        EXPECT_EQ(section.actionButton()->text(), "Sign Out");
        EXPECT_FALSE(section.row()->isTappable());

        // The desktop row: without an e-mail it reads "Sign in" and leads nowhere.
        DesktopAccountSection desktop(fixed);
        EXPECT_EQ(desktop.accountRow()->findChild<QLabel *>("settings-account-row-title")->text(),
                  c.email ? *c.email : "Sign in");
        EXPECT_FALSE(desktop.accountRow()->isTappable());
        ASSERT_TRUE(desktop.signOutRow());
    }
}

namespace {
// WCAG's contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    // Each channel is made linear before it is weighted. The weights add up to 1, so white has
    // luminance 1 and black 0.
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

TEST_F(AccountSettingsTest, TheAvatarStandsOutInBothThemes)
{
    // Style sheet and palette belong to the whole application, so they are kept here and put back
    // after the loop for the tests that follow.
    const QString appSheet = qApp->styleSheet();
    const QPalette appPalette = QApplication::palette();
    AuthUser user;
    user.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    user.email = QStringLiteral("ada@example.com");
    ProviderContainer fixed({currentUserProvider.overrideWithValue(std::optional<AuthUser>(user)),
                             avatarCacheProvider.overrideWithValue(std::make_shared<AvatarCache>(device->dir.path()))});
    for (const auto &[name, theme] : {std::pair{"light", buildLightTheme()}, std::pair{"dark", buildDarkTheme()}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(theme.palette);
        qApp->setStyleSheet(theme.styleSheet);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The layout makes window the parent of the section, so each pass deletes its section
        // together with its window.
        column->addWidget(new AccountSection(fixed));
        window.resize(480, 120);
        window.show();
        const QImage shot =
            saveScreenshot(&window, QStringLiteral("settings-account-avatar-%1.png").arg(QLatin1String(name)));
        auto *avatar = window.findChild<AccountAvatar *>(QStringLiteral("account-avatar"));
        ASSERT_TRUE(avatar);
        // The user has no picture, so the placeholder is drawn; the samples below only make sense
        // for that shape.
        ASSERT_EQ(avatar->shown(), AccountAvatar::Shown::placeholder);
        const QRect circle(avatar->mapTo(&window, QPoint(0, 0)), avatar->size());
        // One sample lies 4 pixels to the left of the circle, on the page, the other 3 pixels
        // below its top edge, where the fill is not yet covered by the person.
        const QColor page = shot.pixelColor(circle.left() - 4, circle.center().y());
        const QColor fill = shot.pixelColor(circle.center().x(), circle.top() + 3);
        EXPECT_GE(contrast(fill, page), 1.1) << "the circle is seen on the page";
        int person = 0;
        // Counts the pixels that reach 3:1 against the fill. QRect's bottom() and right() still
        // belong to the rectangle, hence the "<=".
        for (int y = circle.top(); y <= circle.bottom(); ++y) {
            for (int x = circle.left(); x <= circle.right(); ++x)
                person += contrast(shot.pixelColor(x, y), fill) >= 3.0 ? 1 : 0;
        }
        // More than a sixteenth of the square has to stand out: an avatar of 40 by 40 pixels would
        // need over 1600 / 16 = 100.
        EXPECT_GT(person, circle.width() * circle.height() / 16) << "the person is drawn in a colour that reads";
    }
    QApplication::setPalette(appPalette);
    qApp->setStyleSheet(appSheet);
}

TEST_F(AccountSettingsTest, SignedOutRowsOpenTheLoginScreenAndTheDesktopRowSignsOutAtOnce)
{
    Navigator navigator;
    auto *settings = new QWidget;
    auto *column = new QVBoxLayout(settings);
    auto *section = new AccountSection(container());
    auto *desktop = new DesktopAccountSection(container());
    column->addWidget(section);
    column->addWidget(desktop);
    navigator.push(settings, "settings");
    navigator.resize(700, 500);
    navigator.show();
    EXPECT_EQ(section->titleText(), "Guest");
    EXPECT_EQ(section->actionButton()->text(), "Sign In");
    EXPECT_FALSE(desktop->signOutRow());

    // Each way in pushes the login page; its back button pops it.
    for (QWidget *target : {static_cast<QWidget *>(section->row()), static_cast<QWidget *>(section->actionButton()),
                            static_cast<QWidget *>(desktop->accountRow())}) {
        QTest::mouseClick(target, Qt::LeftButton);
        auto *login = qobject_cast<LoginScreen *>(navigator.topPage());
        ASSERT_TRUE(login);
        QTest::mouseClick(login->findChild<QToolButton *>("login-back"), Qt::LeftButton);
        // The same widget has to be on top again, not a newly built settings page.
        EXPECT_EQ(navigator.topPage(), settings);
    }

    // A sign-in through the page pops it and reaches the rows.
    QTest::mouseClick(desktop->accountRow(), Qt::LeftButton);
    auto *login = qobject_cast<LoginScreen *>(navigator.topPage());
    ASSERT_TRUE(login);
    QTest::keyClicks(login->emailField(), "ada@example.com");
    QTest::keyClicks(login->passwordField(), "secret1");
    QTest::mouseClick(login->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator.topPage() == settings; }));
    // The login page is gone by now, so its success message has to appear on the page below it.
    EXPECT_EQ(navigator.messageAreaOf(settings)->currentText(), "Signed in successfully");
    // Popping the page and rebuilding the rows are separate steps, so the row gets a wait of its
    // own.
    ASSERT_TRUE(waitUntil([&] { return desktop->signOutRow() != nullptr; }));
    EXPECT_EQ(section->titleText(), "ada@example.com");

    device->create("Stays");
    QTest::mouseClick(desktop->signOutRow(), Qt::LeftButton);
    // The row is fetched anew in each check, because it comes and goes with the session and an old
    // pointer could be stale.
    ASSERT_TRUE(waitUntil([&] { return !signedIn() && !desktop->signOutRow(); }));
    EXPECT_EQ(scriptCount(), 1) << "the desktop row leaves local scripts alone";
}
