/*
 * Runs sign-in, sign-up, password recovery and provider sign-in from one form, whose mode flag
 * picks the labels and checks. The request handlers are coroutines with a common pattern: copy
 * what they need, await the service, and stop if the widget is gone before touching it.
 * setLoading() locks the form while a sign-in, sign-up or recovery request runs. Messages go
 * through a replaceable presenter, and a completed sign-in shows its message and emits finished().
 * openLoginScreen() puts the page on a navigator, removes it on finished() and carries the message
 * over.
 */
#include "account/ui/LoginScreen.h"

#include "account/AuthErrors.h"
#include "account/AuthProviders.h"
#include "account/AuthService.h"
#include "account/ui/AccountIcons.h"
#include "account/ui/AccountMessages.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/AuthAnalyticsBridge.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

QString describeCodeUnits(const QString &text)
{
    QStringList units;
    for (const QChar unit : text)
        units << QStringLiteral("U+") + QString::number(unit.unicode(), 16).toUpper();
    return units.join(QLatin1Char(' '));
}

QString redactedEmailForLog(const QString &text)
{
    // Only what tells a typing fault: the length, where the @ is, and unusual code units (an
    // invisible space, a full-width @). Never the address.
    QStringList unusual;
    for (const QChar unit : text) {
        // 0x21 to 0x7E is printable ASCII without the space. A full-width @ (U+FF20) falls
        // outside, so it is named although indexOf() does not find it as an @.
        if (unit.unicode() < 0x21 || unit.unicode() > 0x7E)
            unusual << QStringLiteral("U+") + QString::number(unit.unicode(), 16).toUpper();
    }
    unusual.removeDuplicates();
    return QStringLiteral("<e-mail redacted: %1 chars, @ at %2%3>")
        .arg(text.size())
        .arg(text.indexOf(QLatin1Char('@')))
        .arg(unusual.isEmpty() ? QString() : QStringLiteral(", unusual ") + unusual.join(QLatin1Char(' ')));
}

namespace {
// These strings are sent as analytics values and passed to the failure log, and providerGoogle
// also picks the branch in signInWithProvider(). Changing one changes the recorded events.
const QString providerEmail = QStringLiteral("email");
const QString providerGoogle = QStringLiteral("google");
const QString providerApple = QStringLiteral("apple");
const QString flowSignIn = QStringLiteral("sign_in");
const QString flowSignUp = QStringLiteral("sign_up");

// The message of an auth exception, or none for any other error.
std::optional<QString> authMessage(const std::exception_ptr &error)
{
    return authExceptionMessage(error);
}

// Analytics go out whether or not the screen is still shown, while the app's container is there
// (a quit during a sign-in ends it before the request does).
void track(const ProviderContainerHandle &container, const QString &event, const QVariantMap &properties)
{
    ProviderContainer *still = container.get();
    if (!still)
        return;
    try {
        still->read(analyticsServiceProvider)->captureEvent(event, properties);
    } catch (...) {
        // No analytics service: the sign-in goes on without it.
    }
}

void trackAuthCompleted(const ProviderContainerHandle &container, const QString &provider, const QString &flow,
                        bool verificationRequired)
{
    track(container, QStringLiteral("auth_completed"),
          {{QStringLiteral("provider"), provider},
           {QStringLiteral("flow"), flow},
           {QStringLiteral("verification_required"), verificationRequired}});
}

// Sends the name of the classified error code and not the error text, so the service's own wording
// does not reach the event.
void trackAuthFailed(const ProviderContainerHandle &container, const QString &provider, const QString &flow,
                     const std::exception_ptr &error)
{
    track(container, QStringLiteral("auth_failed"),
          {{QStringLiteral("provider"), provider},
           {QStringLiteral("flow"), flow},
           {QStringLiteral("reason_code"), authErrorCodeName(classifyAuthError(error))}});
}

void trackAuthCancelled(const ProviderContainerHandle &container)
{
    track(container, QStringLiteral("auth_cancelled"),
          {{QStringLiteral("provider"), providerGoogle}, {QStringLiteral("flow"), flowSignIn}});
}
} // namespace

// The order matters: buildUi() reads the config through m_auth, and retranslate() and
// setSignInMode() use widgets that buildUi() creates. The presenter set here serves a screen used
// without openLoginScreen(), which replaces it.
LoginScreen::LoginScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_auth(container.read(authServiceProvider))
{
    setObjectName(QStringLiteral("login-screen"));
    m_presenter = [](QWidget *page, const Message &message) {
        showAccountMessage(page, message.text, message.durationMs, message.actionLabel, message.action);
    };
    buildUi();
    retranslate();
    setSignInMode(true);
}

LoginScreen::~LoginScreen()
{
    // Calls off a Google sign-in that may still be waiting, as the screen that would use it is
    // going away. E-mail and Apple requests are not cancelled; their handlers end at the mounted
    // check.
    m_auth->cancelGoogleSignIn();
}

// Meant to run once, from the constructor. The widgets get no texts here, as retranslate() sets
// them. m_appleButton stays null where Apple sign-in is not offered, so code that uses it must
// check first.
void LoginScreen::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleBar = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(8, 8, 8, 8);
    m_backButton = new QToolButton(titleBar);
    m_backButton->setObjectName(QStringLiteral("login-back"));
    m_backButton->setAutoRaise(true);
    m_backButton->setIcon(accountIcon(QStringLiteral("arrow_back"), palette().color(QPalette::WindowText), 24));
    connect(m_backButton, &QToolButton::clicked, this, [this] { close(); });
    m_titleLabel = new QLabel(titleBar);
    m_titleLabel->setObjectName(QStringLiteral("login-title"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_titleLabel->setFont(titleFont);
    titleLayout->addWidget(m_backButton);
    titleLayout->addWidget(m_titleLabel, 1);
    outer->addWidget(titleBar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *canvas = new QWidget(scroll);
    auto *canvasLayout = new QHBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(canvas);
    m_column->setObjectName(QStringLiteral("login-column"));
    // These stretches have factor 0, so the column first takes the width up to its maximum and
    // they share the rest, which centres it.
    canvasLayout->addStretch();
    canvasLayout->addWidget(m_column, 1);
    canvasLayout->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll, 1);

    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(8);
    m_columnLayout->addStretch();

    m_accountIcon = new QLabel(m_column);
    m_accountIcon->setObjectName(QStringLiteral("login-account-icon"));
    m_accountIcon->setAlignment(Qt::AlignCenter);
    m_columnLayout->addWidget(m_accountIcon);
    m_columnLayout->addSpacing(16);

    const QColor iconColor = palette().color(QPalette::PlaceholderText);
    // Takes the member pointers by reference and fills them in, so both fields are built alike.
    // The error label is named after the field: "login-email" gives "login-email-error".
    const auto addField = [&](QLabel *&label, QLineEdit *&field, QLabel *&error, const QString &name,
                              const QString &icon) {
        label = new QLabel(m_column);
        field = new QLineEdit(m_column);
        field->setObjectName(name);
        field->setMinimumHeight(40);
        field->addAction(accountIcon(icon, iconColor, 20), QLineEdit::LeadingPosition);
        error = new QLabel(m_column);
        error->setObjectName(name + QStringLiteral("-error"));
        error->setStyleSheet(QStringLiteral("color: #B3261E;"));
        error->hide();
        m_columnLayout->addWidget(label);
        m_columnLayout->addWidget(field);
        m_columnLayout->addWidget(error);
    };
    addField(m_emailLabel, m_email, m_emailError, QStringLiteral("login-email"), QStringLiteral("email"));
    // These are hints for input methods such as on-screen keyboards. They do not restrict what a
    // hardware keyboard types, so validate() still has to check the text.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addField(m_passwordLabel, m_password, m_passwordError, QStringLiteral("login-password"), QStringLiteral("lock"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    // Enter gets here without the submit button, whose disabled state would otherwise stop it, so
    // the loading flag is checked as well.
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_isLoading)
            onEmailSubmit();
    });

    auto *forgotRow = new QHBoxLayout;
    forgotRow->addStretch();
    m_forgotButton = new QPushButton(m_column);
    m_forgotButton->setObjectName(QStringLiteral("login-forgot-password"));
    m_forgotButton->setFlat(true);
    m_forgotButton->setCursor(Qt::PointingHandCursor);
    connect(m_forgotButton, &QPushButton::clicked, this, [this] { onForgotPassword(); });
    forgotRow->addWidget(m_forgotButton);
    m_columnLayout->addLayout(forgotRow);

    m_mainButton = new QPushButton(m_column);
    m_mainButton->setObjectName(QStringLiteral("login-submit"));
    m_mainButton->setDefault(true);
    m_mainButton->setCursor(Qt::PointingHandCursor);
    m_mainButton->setStyleSheet(QStringLiteral("QPushButton#login-submit { background: palette(highlight); color: "
                                               "palette(highlighted-text); border: none; border-radius: 20px; "
                                               "font-weight: bold; }"
                                               "QPushButton#login-submit:disabled { background: palette(mid); }"));
    // The button paints its own text, so the layout holds nothing but the spinner, and the stretch
    // keeps that at the left edge.
    auto *mainLayout = new QHBoxLayout(m_mainButton);
    mainLayout->setContentsMargins(16, 0, 16, 0);
    m_mainProgress = new CircularProgressIndicator(m_mainButton);
    m_mainProgress->setFixedSize(18, 18);
    m_mainProgress->hide();
    mainLayout->addWidget(m_mainProgress, 0, Qt::AlignLeft | Qt::AlignVCenter);
    mainLayout->addStretch();
    connect(m_mainButton, &QPushButton::clicked, this, [this] { onEmailSubmit(); });
    m_columnLayout->addSpacing(8);
    m_columnLayout->addWidget(m_mainButton);

    m_modeButton = new QPushButton(m_column);
    m_modeButton->setObjectName(QStringLiteral("login-mode-switch"));
    m_modeButton->setFlat(true);
    m_modeButton->setCursor(Qt::PointingHandCursor);
    connect(m_modeButton, &QPushButton::clicked, this, [this] { setSignInMode(!m_isSignInMode); });
    m_columnLayout->addWidget(m_modeButton);

    const AuthServiceConfig &config = m_auth->config();
    m_socialSection = new QWidget(m_column);
    auto *social = new QVBoxLayout(m_socialSection);
    social->setContentsMargins(0, 8, 0, 0);
    auto *dividerRow = new QHBoxLayout;
    const auto line = [this] {
        auto *frame = new QFrame(m_socialSection);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    };
    m_orLabel = new QLabel(m_socialSection);
    dividerRow->addWidget(line(), 1);
    dividerRow->addWidget(m_orLabel);
    dividerRow->addWidget(line(), 1);
    social->addLayout(dividerRow);
    m_googleButton = new QPushButton(m_socialSection);
    m_googleButton->setObjectName(QStringLiteral("login-google"));
    m_googleButton->setIcon(googleLogoIcon(20));
    m_googleButton->setCursor(Qt::PointingHandCursor);
    m_googleButton->setStyleSheet(QStringLiteral("QPushButton#login-google { border: 1px solid palette(mid); "
                                                 "border-radius: 24px; }"));
    connect(m_googleButton, &QPushButton::clicked, this, [this] { onGoogleSignInPressed(); });
    social->addWidget(m_googleButton);
    // Created even when unavailable and merely hidden, so retranslate(), setLoading() and
    // applyLayoutSize() can use it without a check, unlike the Apple button.
    m_googleButton->setVisible(config.googleSignInAvailable);
    if (config.appleSignInAvailable) {
        m_appleButton = new QPushButton(m_socialSection);
        m_appleButton->setObjectName(QStringLiteral("login-apple"));
        connect(m_appleButton, &QPushButton::clicked, this, [this] { onAppleSignInPressed(); });
        social->addWidget(m_appleButton);
    }
    m_socialSection->setVisible(config.googleSignInAvailable || config.appleSignInAvailable);
    m_columnLayout->addWidget(m_socialSection);
    m_columnLayout->addStretch();
    // resizeEvent() applies sizes when the width crosses the limit and not otherwise, so the first
    // sizes have to be set here.
    applyLayoutSize();
}

// Runs on a change of language and of mode, since three of the texts depend on the mode. The
// second argument of tr() gives "Sign In" separate entries as title and as button, so a language
// can word them differently.
void LoginScreen::retranslate()
{
    m_titleLabel->setText(m_isSignInMode ? tr("Sign In", "page title") : tr("Sign Up", "page title"));
    m_emailLabel->setText(tr("Email"));
    m_passwordLabel->setText(tr("Password"));
    m_forgotButton->setText(tr("Forgot password?"));
    m_mainButton->setText(m_isSignInMode ? tr("Sign In", "button") : tr("Sign Up", "button"));
    m_modeButton->setText(m_isSignInMode ? tr("No account? Sign up") : tr("Already have an account? Sign in"));
    m_orLabel->setText(tr("OR"));
    m_googleButton->setText(tr("Sign in with Google"));
    if (m_appleButton)
        m_appleButton->setText(tr("Sign in with Apple"));
}

void LoginScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Going from 590 to 610 switches the layout, while 610 to 900 changes nothing, so the icon is
    // not drawn again at each step of a resize.
    const bool wide = width() >= 600;
    if (wide != m_wide) {
        m_wide = wide;
        applyLayoutSize();
    }
}

void LoginScreen::applyLayoutSize()
{
    // When wide, the column is at most 560, less 28 on both sides, which leaves 504 for the
    // fields. When narrow it is 420 less 48, so 372.
    const int padding = m_wide ? 28 : 24;
    m_column->setMaximumWidth(m_wide ? 560 : 420);
    m_columnLayout->setContentsMargins(padding, padding, padding, padding);
    const int icon = m_wide ? 96 : 80;
    m_accountIcon->setPixmap(
        accountIconPixmap(QStringLiteral("account_circle"), palette().color(QPalette::Highlight), icon));
    m_accountIcon->setFixedHeight(icon);
    const int buttonHeight = m_wide ? 56 : 50;
    // The submit button is 6 lower than the provider buttons: 50 beside 56 when wide, 44 beside 50
    // when narrow.
    m_mainButton->setFixedHeight(buttonHeight - 6);
    m_googleButton->setFixedHeight(buttonHeight);
    if (m_appleButton)
        m_appleButton->setFixedHeight(buttonHeight);
}

void LoginScreen::setSignInMode(bool signInMode)
{
    m_isSignInMode = signInMode;
    m_forgotButton->setVisible(signInMode);
    retranslate();
}

// Besides showing the spinner, this keeps a second request from starting, as the controls that
// start one are disabled. The back button is left out, so the user can leave during a request. A
// handler that turns loading on must turn it off on the paths where the screen stays open.
void LoginScreen::setLoading(bool loading)
{
    m_isLoading = loading;
    for (QWidget *control : std::initializer_list<QWidget *>{m_email, m_password, m_forgotButton, m_mainButton,
                                                             m_modeButton, m_googleButton})
        control->setEnabled(!loading);
    if (m_appleButton)
        m_appleButton->setEnabled(!loading);
    m_mainProgress->setVisible(loading);
}

QString LoginScreen::emailError() const
{
    // isHidden() tells the label's own state, whereas isVisible() would also be false while the
    // screen itself is not shown.
    return !m_emailError->isHidden() ? m_emailError->text() : QString();
}

QString LoginScreen::passwordError() const
{
    return !m_passwordError->isHidden() ? m_passwordError->text() : QString();
}

QString LoginScreen::title() const
{
    return m_titleLabel->text();
}

// Checks both fields before it answers, so both errors can show at once, and clears a message that
// no longer applies. The length rule holds for sign-up alone: "abcde" passes when signing in but
// not when signing up. Spaces at the ends do not count.
bool LoginScreen::validate()
{
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text().trimmed();
    QString emailMessage;
    if (email.isEmpty())
        emailMessage = tr("Please enter email");
    else if (!email.contains(QLatin1Char('@')))
        emailMessage = tr("Invalid email format");
    QString passwordMessage;
    if (password.isEmpty())
        passwordMessage = tr("Please enter password");
    else if (!m_isSignInMode && password.size() < 6)
        passwordMessage = tr("Password must be at least 6 characters");
    m_emailError->setText(emailMessage);
    m_emailError->setVisible(!emailMessage.isEmpty());
    m_passwordError->setText(passwordMessage);
    m_passwordError->setVisible(!passwordMessage.isEmpty());
    return emailMessage.isEmpty() && passwordMessage.isEmpty();
}

void LoginScreen::showMessage(const Message &message)
{
    if (m_presenter)
        m_presenter(this, message);
}

// Hides QWidget::close(), which is not virtual. This one just announces that the screen is done
// and leaves its removal to the listener; a call through a QWidget pointer reaches the other one.
void LoginScreen::close()
{
    emit finished();
}

void LoginScreen::logEmailLine(const QString &prefix, const QString &rawEmail, const QString &trimmedEmail)
{
    debugLogSink(prefix + QStringLiteral(" rawEmail=") + redactedEmailForLog(rawEmail) +
                 QStringLiteral(" trimmedLen=") + QString::number(trimmedEmail.size()));
}

QFuture<void> LoginScreen::onEmailSubmit()
{
    // Turns null if the screen is destroyed during the wait. The locals below are copies for the
    // same reason: after the wait, the code up to the mounted check must not use members.
    QPointer<LoginScreen> mounted(this);
    const auto auth = m_auth;
    const ProviderContainerHandle container = m_container;
    const QString rawEmail = m_email->text();
    m_email->setText(rawEmail.trimmed());
    m_password->setText(m_password->text().trimmed());
    if (!validate())
        co_return;
    // Fixed before the wait, so the event, the log and the message speak of the flow that was
    // started.
    const bool signUp = !m_isSignInMode;
    const QString flow = signUp ? flowSignUp : flowSignIn;
    const QString email = m_email->text();
    const QString password = m_password->text();
    setLoading(true);
    logEmailLine(QStringLiteral("[Auth][Login]"), m_email->text(), email);

    AuthResponse response;
    std::exception_ptr failure;
    try {
        const QFuture<AuthResponse> request =
            signUp ? auth->signUpWithEmail(email, password) : auth->signInWithEmail(email, password);
        response = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Comes before the mounted check, so a failure is recorded even if the user has left.
        // Errors that are not auth exceptions are logged but not tracked here.
        logAuthFailure(providerEmail, flow, failure);
        if (isAuthException(failure))
            trackAuthFailed(container, providerEmail, flow, failure);
    }
    if (!mounted)
        co_return;
    if (!failure && response.user) {
        // A sign-up that yields a user but no session still awaits the e-mail confirmation, so the
        // screen stays open and is unlocked at the end. With a session, or when signing in, it
        // finishes at once.
        const bool verificationRequired = signUp && !response.session;
        trackAuthCompleted(container, providerEmail, flow, verificationRequired);
        if (verificationRequired) {
            showMessage({tr(
                "Sign-up request submitted. If this email is not registered, you'll receive a verification email.")});
        } else {
            // The message must come before close(), because the handler in openLoginScreen() reads
            // it from this page's message area and shows it again on the page below.
            showMessage({signUp ? tr("Signed up successfully") : tr("Signed in successfully")});
            setLoading(false);
            close();
            co_return;
        }
    } else if (failure) {
        if (isUnexpectedAuthAnswer(failure)) {
            // The service said yes but sent no session: nothing else would tell the user.
            showMessage({(signUp ? tr("Sign up failed: ") : tr("Sign in failed: ")) + genericAuthErrorMessage()});
        } else if (const std::optional<QString> message = authMessage(failure)) {
            // The cases are told apart by the service's English wording, upper and lower case
            // included. Any other wording gets the plain message without an extra step.
            if (message->contains(QLatin1String("Email not confirmed"))) {
                // The action may be pressed after the screen is gone, hence mounted in the
                // capture. email is the address of this attempt, even if the field has been edited
                // since.
                showMessage({authErrorMessage(failure), 5000, tr("Resend verification"), [mounted, email] {
                                 if (mounted)
                                     mounted->onResendVerification(email);
                             }});
            } else if (signUp && message->contains(QLatin1String("User already registered"))) {
                showMessage({authErrorMessage(failure)});
                // The address and password are still in the fields, so one more press tries them
                // as a sign-in.
                setSignInMode(true);
            } else {
                showMessage({authErrorMessage(failure)});
            }
        } else {
            showMessage({authErrorMessage(failure, genericAuthErrorMessage())});
        }
    }
    setLoading(false);
}

// Taking email by value gives the coroutine its own copy, independent of the caller's string. The
// form is not locked here, so the user can go on using it meanwhile.
QFuture<void> LoginScreen::onResendVerification(QString email)
{
    QPointer<LoginScreen> mounted(this);
    const auto auth = m_auth;
    std::exception_ptr failure;
    try {
        const QFuture<void> request = auth->resendSignupVerification(email);
        co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logAuthFailure(providerEmail, QStringLiteral("resend_verification"), failure);
    if (!mounted)
        co_return;
    if (failure)
        showMessage({tr("Send failed: ") + authErrorMessage(failure, genericAuthErrorMessage())});
    else
        showMessage({tr("Verification email resent")});
}

QFuture<void> LoginScreen::onGoogleSignInPressed()
{
    return signInWithProvider(providerGoogle);
}

QFuture<void> LoginScreen::onAppleSignInPressed()
{
    return signInWithProvider(providerApple);
}

// Google and Apple alike, except that only Google tells a cancellation apart
// (no message, "auth_cancelled") and logs the signed-in user.
QFuture<void> LoginScreen::signInWithProvider(QString provider)
{
    QPointer<LoginScreen> mounted(this);
    const auto auth = m_auth;
    const ProviderContainerHandle container = m_container;
    const bool google = provider == providerGoogle;
    setLoading(true);
    debugLogSink(QStringLiteral("[LoginScreen][") + provider + QStringLiteral("] start"));
    AuthResponse response;
    std::exception_ptr failure;
    try {
        const QFuture<AuthResponse> request = google ? auth->signInWithGoogle() : auth->signInWithApple();
        response = co_await request;
        if (google)
            debugLogSink(QStringLiteral("[LoginScreen][google] signed in user=") +
                         (response.user ? response.user->id : QStringLiteral("null")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logAuthFailure(provider, flowSignIn, failure);
        const bool cancelled = google && isUserCancellation(failure);
        // Recorded before the mounted check, so the event goes out even when the screen is gone.
        // Unlike in onEmailSubmit(), failures that are not auth exceptions are tracked as well.
        if (cancelled)
            trackAuthCancelled(container);
        else
            trackAuthFailed(container, provider, flowSignIn, failure);
        if (!mounted)
            co_return;
        if (!cancelled) {
            showMessage({tr("Sign in failed: ") + (isAuthException(failure)
                                                       ? authErrorMessage(failure)
                                                       : authErrorMessage(failure, genericAuthErrorMessage()))});
        }
        setLoading(false);
        co_return;
    }
    if (!mounted)
        co_return;
    // One button serves new and returning users, so the flow is read from the account: a newly
    // created one counts as a sign-up.
    if (response.user)
        trackAuthCompleted(container, provider, isNewlyCreatedAccount(*response.user) ? flowSignUp : flowSignIn, false);
    showMessage({tr("Signed in successfully")});
    setLoading(false);
    close();
}

QFuture<void> LoginScreen::onForgotPassword()
{
    QPointer<LoginScreen> mounted(this);
    const auto auth = m_auth;
    const QString rawEmail = m_email->text();
    // Recovery needs the address alone, so this handler makes its own two checks instead of
    // calling validate(), which would also ask for a password. They report through messages and
    // not through the label under the field.
    const QString email = rawEmail.trimmed();
    m_email->setText(email);
    logEmailLine(QStringLiteral("[Auth][Recover]"), m_email->text(), email);
    if (email.isEmpty()) {
        showMessage({tr("Please enter your email to reset password")});
        co_return;
    }
    if (!email.contains(QLatin1Char('@'))) {
        showMessage({tr("Invalid email format")});
        co_return;
    }
    setLoading(true);
    std::exception_ptr failure;
    try {
        const QFuture<void> request = auth->sendPasswordResetEmail(email);
        co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!mounted)
        co_return;
    if (failure)
        showMessage({tr("Send failed: ") + authErrorMessage(failure, genericAuthErrorMessage())});
    else
        showMessage(
            {tr("If this email is registered, you'll receive a password reset email. Please check inbox and spam.")});
    setLoading(false);
}

// Returns null and opens nothing when context has no navigator. Otherwise the page is already
// pushed on return, and the pointer must not be used once the page has been removed.
LoginScreen *openLoginScreen(ProviderContainer &container, QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return nullptr;
    const QPointer<MessageArea> below = MessageArea::of(context);
    auto *screen = new LoginScreen(container);
    // The area is looked up when a message comes and not now, as the page is not on the navigator
    // yet.
    screen->setMessagePresenter([](QWidget *page, const LoginScreen::Message &message) {
        if (MessageArea *area = MessageArea::of(page))
            area->showMessage(message.text, message.actionLabel, message.action, false, message.durationMs);
    });
    const QPointer<Navigator> stack(navigator);
    // The navigator is the context object, so the connection ends with it. contains() covers a
    // second finished() and a page already removed in another way, which must not be popped again.
    QObject::connect(screen, &LoginScreen::finished, navigator, [stack, screen, below] {
        if (!stack || !stack->contains(screen))
            return;
        // Read before the pop, since the page's own area may go with the page. The text alone is
        // carried over, without its action or duration.
        const MessageArea *own = stack->messageAreaOf(screen);
        const QString carried = own ? own->currentText() : QString();
        stack->popPage(screen);
        if (!carried.isEmpty() && below)
            below->showMessage(carried);
    });
    navigator->push(screen, QString());
    return screen;
}
