// The login page driven by keys and clicks against the local TLS backend.
#include "account/ui/LoginScreen.h"
#include "AccountFixture.h"
#include "account/AuthErrors.h"
#include "account/ui/AccountMessages.h"
#include "core/AppLocalizations.h"
#include "core/Log.h"
#include "support/FutureWaiting.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A copy of one message the page asked to show, including its action, so that tests can check the
// duration and button label as well as the text.
struct Shown {
    QString text;
    int durationMs;
    QString actionLabel;
    std::function<void()> action;
};

// Drives the real page through key and mouse events and observes it from outside: by the messages
// it presents, by how often it reports being finished, and by the requests and analytics events
// that the base fixture's servers and clients record.
struct LoginScreenTest : AccountFixture {
    std::unique_ptr<LoginScreen> screen;
    QList<Shown> messages;
    int finishedCount = 0;
    const QString email = QStringLiteral("ada@example.com");
    const QString password = QStringLiteral("secret1");

    void SetUp() override
    {
        AccountFixture::SetUp();
        // A skip or fatal failure in the base setup only returns from that function, so it has to
        // be checked here; the page must not be built on a container that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        openScreen();
    }
    void TearDown() override
    {
        // The page goes first, while the container it was built on is still there.
        screen.reset();
        // The translator is installed for the whole application, so a test that changed the
        // language would otherwise pass it on to the next one.
        installAppTranslator(EnglishLocalizations::instance());
    }
    void openScreen()
    {
        screen = std::make_unique<LoginScreen>(*container);
        screen->resize(800, 700);
        // Each message is recorded and then really shown. The record serves the text checks; the
        // visible message is needed by the tests that look for it on the page or click its button.
        screen->setMessagePresenter([this](QWidget *page, const LoginScreen::Message &message) {
            messages.append({message.text, message.durationMs, message.actionLabel, message.action});
            showAccountMessage(page, message.text, message.durationMs, message.actionLabel, message.action);
        });
        // The connection ends with the page, so the counter keeps its value after the page is
        // destroyed.
        QObject::connect(screen.get(), &LoginScreen::finished, [this] { ++finishedCount; });
        screen->show();
    }
    // Typing sends key events, so the field reacts as it does to a user. It is cleared first
    // because earlier text stays in the field between submissions.
    void type(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Returns right after the click. If the input passes validation the request is still running
    // then, so callers wait with settled before they look at the result.
    void submit(const QString &typedEmail, const QString &typedPassword)
    {
        type(screen->emailField(), typedEmail);
        type(screen->passwordField(), typedPassword);
        QTest::mouseClick(screen->mainButton(), Qt::LeftButton);
    }
    bool settled()
    {
        // Also true at once when no request was started, so it does not prove that one was sent;
        // the tests check messages or recorded requests for that.
        return waitUntil([this] { return !screen->isLoading(); });
    }
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

} // namespace

// The rows depend on their order and ignore case. The error that mentions both network trouble and
// too many retries has to come out as a network error. An auth exception that fits no special row
// becomes authException, any other unmatched error unknownError.
TEST(LoginScreenErrors, ClassifiesByTheFirstMatchingRow)
{
    struct Case {
        std::exception_ptr error;
        AuthErrorCode code;
    } cases[] = {
        {std::make_exception_ptr(AuthApiException("Invalid Login Credentials", "400")),
         AuthErrorCode::invalidCredentials},
        {std::make_exception_ptr(std::runtime_error("network trouble: too many retries")), AuthErrorCode::networkError},
        {std::make_exception_ptr(AuthApiException("Email not confirmed", "400")), AuthErrorCode::emailNotConfirmed},
        {std::make_exception_ptr(AuthApiException("User already registered", "422")),
         AuthErrorCode::userAlreadyRegistered},
        {std::make_exception_ptr(AuthApiException("Request rate limit reached", "429")), AuthErrorCode::rateLimited},
        {std::make_exception_ptr(AuthApiException("Service Unavailable", "503")), AuthErrorCode::serviceUnavailable},
        {std::make_exception_ptr(AuthException("Apple Sign In aborted by user")), AuthErrorCode::cancelled},
        {std::make_exception_ptr(AuthApiException("Weak password", "422")), AuthErrorCode::authException},
        {std::make_exception_ptr(std::runtime_error("disk full")), AuthErrorCode::unknownError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyAuthError(c.error), c.code) << errorText(c.error).toStdString();
    // An error that cannot be classified gets the caller's own text, so the raw "disk full" does
    // not reach the user.
    EXPECT_EQ(authErrorMessage(std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    // Only wording that speaks of cancelling counts as the user's choice; a bare "denied" stays an
    // error that has to be shown.
    EXPECT_TRUE(isUserCancellation(std::make_exception_ptr(std::runtime_error("sign_in_canceled"))));
    EXPECT_FALSE(isUserCancellation(std::make_exception_ptr(std::runtime_error("denied"))));
    // Each code unit is written in hexadecimal: the letter a is 61 and the at sign 40.
    EXPECT_EQ(describeCodeUnits(QStringLiteral("a@")), QStringLiteral("U+61 U+40"));
    EXPECT_EQ(AuthApiException("m", "400").toString(),
              QStringLiteral("AuthApiException(message: m, statusCode: 400, code: null)"));
}

// Blanks around both values are removed in the visible fields as well as in the request body, so
// what the user sees afterwards is what was sent.
TEST_F(LoginScreenTest, SignsInWithTrimmedFieldsAndCloses)
{
    auth->addUser(email, password);
    saveScreenshot(screen.get(), "login-sign-in.png");
    submit("  " + email + " ", " " + password + "  ");
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->emailField()->text(), email);
    EXPECT_EQ(screen->passwordField()->text(), password);
    EXPECT_EQ(hosts.primary.requestsTo("/auth/v1/token").last().jsonBody(),
              (QVariantMap{{"email", email}, {"password", password}}));
    EXPECT_EQ(lastMessage(), QStringLiteral("Signed in successfully"));
    EXPECT_EQ(finishedCount, 1);
    const auto completed = analyticsClient->named("auth_completed");
    // One successful sign-in has to give exactly one event; the whole property map is compared, so
    // an additional property would fail too.
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].properties,
              (QVariantMap{{"provider", "email"}, {"flow", "sign_in"}, {"verification_required", false}}));
}

// The address is typed with blanks around it on purpose, since such a typing fault is what the log
// is meant to describe without giving the address away.
TEST_F(LoginScreenTest, LogLinesNeverCarryTheAddressOrPassword)
{
    QStringList lines;
    const auto sink = debugLogSink;
    debugLogSink = [&lines](const QString &line) { lines << line; };
    auth->addUser(email, password);
    submit("  " + email + " ", password);
    ASSERT_TRUE(settled());
    debugLogSink = sink;
    // Without any lines the loop below would check nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(email)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("U+61 U+64 U+61"))) << line.toStdString(); // its code points
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    }
    // The redacted form keeps what tells a typing fault.
    const struct {
        // The length and the position of the at sign count the text as typed. A leading blank and
        // a zero-width space turn 15 characters into 17 and move the sign from 3 to 5. The
        // full-width sign is not accepted as an at sign, hence the position -1, and is listed as
        // unusual.
        QString typed;
        QString logged;
    } cases[] = {
        {QStringLiteral("ada@example.com"), QStringLiteral("<e-mail redacted: 15 chars, @ at 3>")},
        {QStringLiteral(" ada\u200B@example.com"),
         QStringLiteral("<e-mail redacted: 17 chars, @ at 5, unusual U+20 U+200B>")},
        {QStringLiteral("ada\uFF20example.com"),
         QStringLiteral("<e-mail redacted: 15 chars, @ at -1, unusual U+FF20>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redactedEmailForLog(c.typed), c.logged);
}

// The minimum password length applies to signing up only, because an existing account's password
// has to be sent whatever its length. The checks run before any request, which the empty request
// lists confirm.
TEST_F(LoginScreenTest, ValidatorsByMode)
{
    submit(QStringLiteral("ada.example.com"), QStringLiteral("abc"));
    EXPECT_EQ(screen->emailError(), QStringLiteral("Invalid email format"));
    EXPECT_TRUE(hosts.primary.requests().isEmpty());
    // Three blanks count as an empty password, since the fields are trimmed before they are
    // checked. Both fields report their error in the same submission.
    submit(QString(), QStringLiteral("   "));
    EXPECT_EQ(screen->emailError(), QStringLiteral("Please enter email"));
    EXPECT_EQ(screen->passwordError(), QStringLiteral("Please enter password"));

    // Sign-in: a short password passes and is sent.
    submit(email, QStringLiteral("abc"));
    // No user was added, so only the fact that the request went out is checked here, not how it
    // ended.
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->passwordError(), QString());
    EXPECT_EQ(hosts.primary.requestsTo("/auth/v1/token").size(), 1);

    QTest::mouseClick(screen->modeSwitchButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isSignInMode());
    EXPECT_EQ(screen->emailField()->text(), email); // the texts stay
    EXPECT_EQ(screen->title(), QStringLiteral("Sign Up"));
    submit(email, QStringLiteral("abc"));
    // The same three letters that were sent a moment ago are now stopped on the page.
    EXPECT_EQ(screen->passwordError(), QStringLiteral("Password must be at least 6 characters"));
    EXPECT_TRUE(hosts.primary.requestsTo("/auth/v1/signup").isEmpty());
}

// The server's text is in capitals, so this also covers matching without regard to case on the way
// from the response to the message and the analytics reason.
TEST_F(LoginScreenTest, WrongCredentialsShowTheirMessageAndAreReported)
{
    hosts.primary.route("POST", "/auth/v1/token", [](const TestRequest &) {
        return TestResponse::json(400, QVariantMap{{"msg", "INVALID LOGIN CREDENTIALS"}});
    });
    submit(email, password);
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastMessage(), QStringLiteral("Incorrect email or password"));
    // Read from the page itself and not from the recorded list, to show that the message is really
    // visible.
    EXPECT_EQ(currentAccountMessage(screen.get()), QStringLiteral("Incorrect email or password"));
    const auto failed = analyticsClient->named("auth_failed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].properties.value("reason_code"), QVariant("invalid_credentials"));
    EXPECT_EQ(finishedCount, 0);
    // After a failure the page must be usable again for another try.
    EXPECT_TRUE(screen->mainButton()->isEnabled());
}

// Status 200 alone is no success: without a session in the answer the page has to report a
// failure, stay open and leave the user signed out. The reason is auth_exception and not
// network_error, since the server did answer.
TEST_F(LoginScreenTest, ASuccessAnswerWithoutASessionSaysTheSignInFailed)
{
    struct Case {
        const char *name;
        bool signUp;
        TestResponse answer;
        const char *message;
    } cases[] = {
        {"not JSON", false, TestResponse::text(200, "<html>maintenance</html>"),
         "Sign in failed: Something went wrong. Please try again."},
        {"an empty object", false, TestResponse::json(200, QVariantMap()),
         "Sign in failed: Something went wrong. Please try again."},
        {"a user without tokens", false,
         TestResponse::json(200, QVariantMap{{"user", QVariantMap{{"id", "u-1"}, {"email", "ada@example.com"}}}}),
         "Sign in failed: Something went wrong. Please try again."},
        {"a sign-up answer without a user", true, TestResponse::json(200, QVariantList{1, 2}),
         "Sign up failed: Something went wrong. Please try again."},
    };
    for (const Case &c : cases) {
        // Copied into the handler because the host belongs to the fixture and keeps the route
        // after the local table is gone.
        const TestResponse answer = c.answer;
        // The latest route of a path wins over the auth server's own.
        hosts.primary.route("POST", c.signUp ? "/auth/v1/signup" : "/auth/v1/token",
                            [answer](const TestRequest &) { return answer; });
        // The mode carries over from one case to the next, so the button is clicked only when it
        // differs from what the case needs. That happens once, before the sign-up case.
        if (screen->isSignInMode() == c.signUp)
            QTest::mouseClick(screen->modeSwitchButton(), Qt::LeftButton);
        submit(email, password);
        ASSERT_TRUE(settled()) << c.name;
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(analyticsClient->named("auth_failed").last().properties.value("reason_code"),
                  QVariant("auth_exception"))
            << c.name;
        EXPECT_EQ(finishedCount, 0) << c.name;
        EXPECT_FALSE(backend->auth().currentSession()) << c.name;
        EXPECT_TRUE(screen->mainButton()->isEnabled()) << c.name;
        // The first three cases expect the same text, so a message left over from one could
        // satisfy the check of the next.
        messages.clear();
    }
}

// Signing up without a session is a success of its own kind: it is reported as completed with
// verification_required set, but the page does not close because nobody is signed in yet.
TEST_F(LoginScreenTest, SignUpAwaitingConfirmationStaysOpen)
{
    auth->confirmEmails = true;
    QTest::mouseClick(screen->modeSwitchButton(), Qt::LeftButton);
    submit(email, password);
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastMessage(), QStringLiteral("Sign-up request submitted. If this email is not registered, you'll "
                                            "receive a verification email."));
    EXPECT_EQ(finishedCount, 0);
    EXPECT_EQ(analyticsClient->named("auth_completed").last().properties.value("verification_required"),
              QVariant(true));

    // Signing up again: already registered, the screen turns to signing in.
    submit(email, password);
    // The second attempt runs with the same address on the same page, which is still in sign-up
    // mode, and the answer itself switches the mode.
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastMessage(), QStringLiteral("Account already exists, please sign in"));
    EXPECT_TRUE(screen->isSignInMode());
}

// The action belongs to the address that was submitted. The field is changed before the click, and
// the resend request must still carry the first address; reading the field at the time of the
// click would send the mail to somebody else.
TEST_F(LoginScreenTest, UnconfirmedAddressOffersToResendToTheSubmittedOne)
{
    // The last argument registers the user with the address still unconfirmed.
    auth->addUser(email, password, false);
    submit(email, password);
    ASSERT_TRUE(settled());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().text, QStringLiteral("Email not verified. Please check your inbox."));
    EXPECT_EQ(messages.last().durationMs, 5000);
    EXPECT_EQ(messages.last().actionLabel, QStringLiteral("Resend verification"));
    type(screen->emailField(), QStringLiteral("other@example.com"));
    // Found by object name among the page's children, which works only because the presenter of
    // the fixture really shows the message besides recording it.
    auto *action = screen->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
    ASSERT_TRUE(action);
    QTest::mouseClick(action, Qt::LeftButton);
    // The text is awaited directly, as the answer to the resend request arrives some time after
    // the click.
    ASSERT_TRUE(waitUntil([&] { return lastMessage() == QStringLiteral("Verification email resent"); }));
    EXPECT_EQ(hosts.primary.requestsTo("/auth/v1/resend").last().jsonBody(),
              (QVariantMap{{"type", "signup"}, {"email", email}}));
}

// Resetting needs no password, so an empty password field raises no objection. A missing address
// is told in a message and not as a field error, and nothing is sent.
TEST_F(LoginScreenTest, ForgotPasswordChecksTheAddressOnly)
{
    QTest::mouseClick(screen->forgotPasswordButton(), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), QStringLiteral("Please enter your email to reset password"));
    EXPECT_EQ(screen->emailError(), QString());
    EXPECT_TRUE(hosts.primary.requests().isEmpty());

    // The leading blanks must be gone from the field afterwards, as they are after a sign-in.
    type(screen->emailField(), "  " + email);
    QTest::mouseClick(screen->forgotPasswordButton(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->emailField()->text(), email);
    EXPECT_EQ(lastMessage(), QStringLiteral("If this email is registered, you'll receive a password reset email. "
                                            "Please check inbox and spam."));

    // Both hosts have to be down; with only the backend refusing, the fallback would be asked
    // instead. The message then has a prefix that the same failure at sign-in does not have.
    hosts.primary.refuse();
    hosts.fallback.refuse();
    QTest::mouseClick(screen->forgotPasswordButton(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastMessage(), QStringLiteral("Send failed: Network connection failed. Please try again."));
}

// A network failure is reported to the user and to analytics under its own reason, apart from
// wrong credentials or a failing server.
TEST_F(LoginScreenTest, BothHostsDownOnSignIn)
{
    hosts.primary.refuse();
    hosts.fallback.refuse();
    submit(email, password);
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastMessage(), QStringLiteral("Network connection failed. Please try again."));
    EXPECT_EQ(analyticsClient->named("auth_failed").last().properties.value("reason_code"), QVariant("network_error"));
}

namespace {
struct SilentBackendLoginTest : LoginScreenTest {
    // Set in the constructor because the test framework runs that before SetUp, so the short
    // timeout is in place before any setup code can use it.
    SilentBackendLoginTest() { httpTimeoutMs = 500; }
};
} // namespace

TEST_F(SilentBackendLoginTest, HostsThatNeverAnswerEndTheSignInWithANetworkError)
{
    auth->addUser(email, password);
    // Both hosts accept the request and keep the answer back, so unlike a refused connection
    // nothing but the timeout can end the sign-in.
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    hosts.fallback.setBehaviour(TestBackend::Behaviour::hold);
    submit(email, password);
    // The longer wait leaves room for more than one timeout of 500 ms, since the request may be
    // tried on both hosts.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 10000));
    EXPECT_EQ(lastMessage(), QStringLiteral("Network connection failed. Please try again."));
    EXPECT_TRUE(screen->mainButton()->isEnabled());
    EXPECT_FALSE(backend->auth().currentSession());
}

// The first half follows a successful sign-in up to the stored avatar, the second a refusal in the
// browser. The page object still exists after it reported being finished, so the second attempt
// can use it.
TEST_F(LoginScreenTest, GoogleThroughTheBrowserSignsInAndCancelShowsNothing)
{
    hosts.primary.route("GET", "/avatar.jpg", [](const TestRequest &) {
        return TestResponse{200, "JPEGBYTES", "image/jpeg"};
    });
    google.idToken = QStringLiteral("google-id-token");
    // The picture's address points at the local backend, so the download stays inside the test.
    auth->acceptIdToken(google.idToken, QStringLiteral("g@example.com"),
                        {{"avatar_url", hosts.primary.url("/avatar.jpg").toString()}});
    // Recording starts before the click so that the sign-in event cannot be missed.
    QList<AuthStateEvent> *events = recordEvents(backend->auth());
    QTest::mouseClick(screen->googleButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return finishedCount == 1; }));
    EXPECT_EQ(events->last().event, AuthChangeEvent::signedIn);
    const auto completed = analyticsClient->named("auth_completed");
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].properties.value("provider"), QVariant("google"));
    EXPECT_EQ(completed[0].properties.value("flow"), QVariant("sign_up")); // created just now
    const QString file = QDir(documents.path()).filePath("avatars/" + events->last().session->user.id + ".jpg");
    // The avatar is saved under the user's id and may still be loading when the page finishes, so
    // the file has to be waited for separately.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));

    // Removes the message of the successful sign-in, so that an empty list afterwards speaks for
    // the cancelled attempt alone.
    messages.clear();
    // This answer counts as the user's own decision: it is reported as cancelled, shows no
    // message, and both buttons can be used again.
    google.answerError = QStringLiteral("access_denied");
    QTest::mouseClick(screen->googleButton(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(analyticsClient->named("auth_cancelled").size(), 1);
    EXPECT_TRUE(screen->googleButton()->isEnabled());
    EXPECT_TRUE(screen->mainButton()->isEnabled());
}

// Closing the page does not cancel the request. The session still arrives in the backend client,
// while the destroyed page shows no message and does not report being finished.
TEST_F(LoginScreenTest, ClosedWhileARequestRunsChangesNothingAfterwards)
{
    auth->addUser(email, password);
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    submit(email, password);
    // The page may only be destroyed once the request has reached the server; otherwise the test
    // might close it before there is anything to wait for.
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->mainButton()->isEnabled());
    screen.reset();
    hosts.primary.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return backend->auth().currentSession().has_value(); }));
    // Lets events that are still queued run, so a late reaction would show up before the lists are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(finishedCount, 0);
}

// A quit ends the page and then the app's container while a sign-in waits for its answer; the
// failure that comes after reads nothing of the container (under AddressSanitizer such a read fails).
TEST_F(LoginScreenTest, EndedWithTheAppWhileARequestRunsReportsNothingAfterwards)
{
    // The answer is a rejection so that the error path runs, the one that would otherwise report
    // to analytics through the container.
    hosts.primary.route("POST", "/auth/v1/token", [](const TestRequest &) {
        return TestResponse::json(400, QVariantMap{{"msg", "INVALID LOGIN CREDENTIALS"}});
    });
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    submit(email, password);
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    QStringList lines;
    const auto sink = debugLogSink;
    // With the page and the container gone, a log line is the sign by which the test learns that
    // the failure has arrived.
    debugLogSink = [&lines](const QString &line) { lines << line; };
    // The page is destroyed before the container it was built on; the opposite order would leave
    // it with a dangling reference.
    screen.reset();
    container.reset();
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    hosts.primary.releaseHeld();
    const bool answered = waitUntil([&] { return !lines.filter(QStringLiteral("] failed: ")).isEmpty(); });
    // Put back before the assertion, because a failing one returns at once and would leave the
    // global sink writing into a list that no longer exists.
    debugLogSink = sink;
    ASSERT_TRUE(answered);
    // Without this an analytics report still waiting in the event queue would come after the check
    // and go unnoticed.
    drainEvents();
    EXPECT_TRUE(analyticsClient->named("auth_failed").isEmpty());
}

TEST_F(LoginScreenTest, NarrowSignUpInSimplifiedChinese)
{
    ASSERT_TRUE(installAppTranslator(SimplifiedChineseLocalizations::instance()));
    // The page from SetUp was built with the English texts, so it is replaced after the translator
    // has been installed.
    screen.reset();
    openScreen();
    // Has to follow openScreen, which sets a width of 800.
    screen->resize(480, 700);
    QTest::mouseClick(screen->modeSwitchButton(), Qt::LeftButton);
    submit(email, QStringLiteral("abc"));
    EXPECT_EQ(screen->title(), QStringLiteral("注册账号"));
    EXPECT_EQ(screen->mainButton()->text(), QStringLiteral("注册"));
    EXPECT_EQ(screen->passwordError(), QStringLiteral("密码至少需6位"));
    saveScreenshot(screen.get(), "login-sign-up-narrow.png");
}
