#pragma once
// What the settings show of the account, following the signed-in user:
//
//   AccountSection         the settings screen's account row (its container gives the
//                          "Account" title): avatar, name or e-mail, Sign In / Sign Out
//   DeleteAccountTile      the settings screen's "Delete Account" row (shown by the screen
//                          while someone is signed in); opens the delete-account dialog
//   DesktopAccountSection  the desktop settings window's rows "settings-account-row" and,
//                          while signed in, "settings-account-sign-out"
#include "account/AuthTypes.h"
#include "core/Providers.h"
#include "settings/ui/TappableSettingsRow.h"

#include <QFrame>
#include <optional>

class QLabel;
class QPushButton;

class AccountSection : public QWidget
{
    Q_OBJECT
public:
    explicit AccountSection(ProviderContainer &container, QWidget *parent = nullptr);

    TappableSettingsRow *row() const { return m_row; }
    QString titleText() const;
    QString subtitleText() const;
    // "Sign In" while signed out, "Sign Out" while signed in.
    QPushButton *actionButton() const { return m_action; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    ProviderContainer &m_container;
    ProviderSubscription m_user;
    TappableSettingsRow *m_row = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_action = nullptr;
    QWidget *m_avatar = nullptr;
};

class DeleteAccountTile : public TappableSettingsRow
{
    Q_OBJECT
public:
    explicit DeleteAccountTile(ProviderContainer &container, QWidget *parent = nullptr);
};

class DesktopAccountSection : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopAccountSection(ProviderContainer &container, QWidget *parent = nullptr);

    TappableSettingsRow *accountRow() const { return m_accountRow; }
    // Null while signed out.
    TappableSettingsRow *signOutRow() const { return m_signOutRow; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    ProviderContainer &m_container;
    ProviderSubscription m_user;
    TappableSettingsRow *m_accountRow = nullptr;
    TappableSettingsRow *m_signOutRow = nullptr;
};

// The title of the account row: the metadata's "full_name", else the e-mail, else "Guest".
QString accountDisplayName(const std::optional<AuthUser> &user);
