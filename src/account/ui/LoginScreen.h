#pragma once
// The page on which a user signs in or creates an account: e-mail and password,
// or Google. Pushed on its window's navigator; closes itself after a sign-in
// (or a sign-up that produced a session). Outcomes show in the page's message
// area and reach product analytics.
#include "account/AuthTypes.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AuthService;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class CircularProgressIndicator;

// "a@" gives "U+61 U+40".
QString describeCodeUnits(const QString &text);
// An e-mail address as a log line may show it: its length, the @'s place and unusual code units.
QString redactedEmailForLog(const QString &text);

class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    struct Message {
        QString text;
        int durationMs = 4000;
        QString actionLabel;
        std::function<void()> action;
    };
    using MessagePresenter = std::function<void(QWidget *page, const Message &message)>;

    explicit LoginScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // Where messages show: the page's message area unless a test puts something else.
    void setMessagePresenter(MessagePresenter presenter) { m_presenter = std::move(presenter); }

    bool isLoading() const { return m_isLoading; }
    bool isSignInMode() const { return m_isSignInMode; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *mainButton() const { return m_mainButton; }
    QPushButton *forgotPasswordButton() const { return m_forgotButton; }
    QPushButton *modeSwitchButton() const { return m_modeButton; }
    QPushButton *googleButton() const { return m_googleButton; }
    QString emailError() const;
    QString passwordError() const;
    QString title() const;

    QFuture<void> onEmailSubmit();
    QFuture<void> onGoogleSignInPressed();
    QFuture<void> onAppleSignInPressed();
    QFuture<void> onForgotPassword();
    QFuture<void> onResendVerification(QString email);

signals:
    // A sign-in succeeded: the page wants to be closed.
    void finished();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void retranslate();
    void applyLayoutSize();
    void setLoading(bool loading);
    void setSignInMode(bool signInMode);
    bool validate();
    void showMessage(const Message &message);
    void logEmailLine(const QString &prefix, const QString &rawEmail, const QString &trimmedEmail);
    void close();
    QFuture<void> signInWithProvider(QString provider);

    ProviderContainer &m_container;
    std::shared_ptr<AuthService> m_auth;
    MessagePresenter m_presenter;
    bool m_isLoading = false;
    bool m_isSignInMode = true;
    bool m_wide = true;

    QLabel *m_titleLabel = nullptr;
    QToolButton *m_backButton = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QLabel *m_accountIcon = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_emailError = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordError = nullptr;
    QPushButton *m_forgotButton = nullptr;
    QPushButton *m_mainButton = nullptr;
    CircularProgressIndicator *m_mainProgress = nullptr;
    QPushButton *m_modeButton = nullptr;
    QWidget *m_socialSection = nullptr;
    QLabel *m_orLabel = nullptr;
    QPushButton *m_googleButton = nullptr;
    QPushButton *m_appleButton = nullptr;
};

// Pushes a login screen as a page on context's navigator, with its messages in that page's
// message area; the page is popped once it finishes, and a message it was showing then
// moves to the page below. Null when context has no navigator.
LoginScreen *openLoginScreen(ProviderContainer &container, QWidget *context);
