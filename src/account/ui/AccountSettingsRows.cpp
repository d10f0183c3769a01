/*
 * Builds the account rows of the settings from the current user and builds them anew when the user
 * or the language changes. AccountSection and DesktopAccountSection both subscribe in the
 * constructor and then call rebuild(), which throws away the old contents and reads the user
 * again, so no copy of the user is kept. AccountSection keeps its row and refills it, while
 * DesktopAccountSection replaces whole rows. DeleteAccountTile is built once and follows nothing.
 * Clicks lead to the login screen, the dialogs or the auth service.
 */
#include "account/ui/AccountSettingsRows.h"

#include "account/AuthProviders.h"
#include "account/ui/AccountAvatar.h"
#include "account/ui/AccountIcons.h"
#include "account/ui/ClearChildWidgets.h"
#include "account/ui/DeleteAccountDialog.h"
#include "account/ui/LoginScreen.h"
#include "account/ui/SignOutDialog.h"
#include "core/ui/MaterialIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Wraps the text and limits the label to maxLines: with a line spacing of 16, two lines give 34
// pixels, 2 of them slack. Longer text is cut off there, not shortened with an ellipsis.
QLabel *rowText(const QString &text, QWidget *parent, int maxLines)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
    return label;
}

QLabel *rowIcon(const QString &name, const QColor &color, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(materialIconPixmap(name, color, 24, parent->devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    return icon;
}

} // namespace

QString accountDisplayName(const std::optional<AuthUser> &user)
{
    if (user) {
        // A missing key gives an invalid QVariant, whose toString() is empty, so it falls through
        // to the e-mail like an empty name.
        const QString fullName = user->userMetadata.value(QStringLiteral("full_name")).toString();
        if (!fullName.isEmpty())
            return fullName;
        if (user->email && !user->email->isEmpty())
            return *user->email;
    }
    return AccountSection::tr("Guest");
}

AccountSection::AccountSection(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("settings-account-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_row = new TappableSettingsRow(this);
    m_row->setObjectName(QStringLiteral("account-section-row"));
    // rebuild() casts this layout back to QHBoxLayout without a check, so the row must keep one of
    // that type.
    new QHBoxLayout(m_row);
    layout->addWidget(m_row);
    // Connected once, because the row itself survives rebuild(). The user is read again at the
    // click, so a tap while signed in does nothing.
    connect(m_row, &TappableSettingsRow::clicked, this, [this] {
        if (!currentUserOrNone(m_container))
            openLoginScreen(m_container, this);
    });
    // The callback captures this; the subscription is a member and lives as long as the section.
    // The direct rebuild() after it fills the row before the constructor returns.
    m_user = listenToCurrentUser(container, [this] { rebuild(); });
    rebuild();
}

QString AccountSection::titleText() const
{
    return m_title->text();
}

QString AccountSection::subtitleText() const
{
    // isHidden() reports the explicit hiding done in rebuild(); isVisible() would also be false
    // while the window is not shown yet.
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

void AccountSection::rebuild()
{
    // From here until they are set again below, m_title, m_subtitle, m_action and m_avatar point
    // to widgets waiting for deletion. The same holds for a pointer a caller got from
    // actionButton() earlier.
    clearChildWidgets(m_row);
    auto *layout = static_cast<QHBoxLayout *>(m_row->layout());
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    const std::optional<AuthUser> user = currentUserOrNone(m_container);

    std::optional<QString> avatarUrl;
    if (user) {
        const QVariant url = user->userMetadata.value(QStringLiteral("avatar_url"));
        // A null value, or one that cannot become a string, counts as no address.
        if (!url.isNull() && url.canConvert<QString>())
            avatarUrl = url.toString();
    }
    std::shared_ptr<AvatarCache> cache;
    try {
        cache = m_container.read(avatarCacheProvider);
    } catch (...) {
        // No documents folder yet: the avatar shows its placeholder.
    }
    // Signed out, the empty id makes the avatar skip the cache and the missing address leads to
    // the placeholder. A null cache is skipped there as well.
    m_avatar = new AccountAvatar(cache, user ? user->id : QString(), avatarUrl, m_row);
    layout->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = rowText(accountDisplayName(user), m_row, 2);
    m_title->setObjectName(QStringLiteral("account-section-title"));
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    texts->addWidget(m_title);
    // The e-mail goes in the subtitle only when the title holds the full name; without a name the
    // title already is the e-mail, and showing it twice is avoided.
    const bool hasFullName = user && !user->userMetadata.value(QStringLiteral("full_name")).toString().isEmpty();
    const bool showEmail = hasFullName && user->email && !user->email->isEmpty();
    m_subtitle = rowText(showEmail ? *user->email : QString(), m_row, 2);
    m_subtitle->setObjectName(QStringLiteral("account-section-subtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(accountColorsOf(this).secondaryText.name()));
    m_subtitle->setVisible(showEmail);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);

    if (user) {
        m_action = new QPushButton(tr("Sign Out"), m_row);
        m_action->setObjectName(QStringLiteral("account-section-sign-out"));
        connect(m_action, &QPushButton::clicked, this, [this] { showSignOutDialog(m_container, this); });
    } else {
        m_action = new QPushButton(tr("Sign In"), m_row);
        m_action->setObjectName(QStringLiteral("account-section-sign-in"));
        m_action->setDefault(true);
        const AppColorScheme colors = accountColorsOf(this);
        m_action->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                           " padding: 6px 16px; }")
                .arg(colors.primary.name(), colors.onPrimary.name()));
        connect(m_action, &QPushButton::clicked, this, [this] { openLoginScreen(m_container, this); });
    }
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    m_row->setTappable(!user);
}

void AccountSection::changeEvent(QEvent *event)
{
    // The texts went through tr() when the row was built, so a new language needs a rebuild.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

DeleteAccountTile::DeleteAccountTile(ProviderContainer &container, QWidget *parent) : TappableSettingsRow(parent)
{
    setObjectName(QStringLiteral("settings-delete-account"));
    const QColor error = accountColorsOf(this).error;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);
    layout->addWidget(rowIcon(QStringLiteral("delete_forever"), error, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = rowText(tr("Delete Account"), this, 2);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(error.name()));
    texts->addWidget(title);
    auto *subtitle = rowText(tr("Permanently delete your account and cloud data"), this, 2);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(accountColorsOf(this).secondaryText.name()));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    setTappable(true);
    // The container is captured by reference and must outlive the tile.
    connect(this, &TappableSettingsRow::clicked, this,
            [this, &container] { showDeleteAccountDialog(container, this); });
}

DesktopAccountSection::DesktopAccountSection(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("settings-account-rows"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_user = listenToCurrentUser(container, [this] { rebuild(); });
    rebuild();
}

void DesktopAccountSection::rebuild()
{
    // Unlike AccountSection this drops the rows themselves, so pointers from accountRow() and
    // signOutRow() are good only until the next rebuild.
    clearChildWidgets(this);
    // Cleared by hand, since the signed-out path returns early and would leave a pointer to the
    // old row.
    m_signOutRow = nullptr;
    const std::optional<AuthUser> user = currentUserOrNone(m_container);
    const QColor iconColor = palette().color(QPalette::WindowText);
    const QColor secondary = accountColorsOf(this).secondaryText;

    m_accountRow = new TappableSettingsRow(this);
    m_accountRow->setObjectName(QStringLiteral("settings-account-row"));
    auto *row = new QHBoxLayout(m_accountRow);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(16);
    row->addWidget(rowIcon(QStringLiteral("account_circle"), iconColor, m_accountRow), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const bool hasEmail = user && user->email && !user->email->isEmpty();
    auto *title = rowText(hasEmail ? *user->email : tr("Sign in"), m_accountRow, 2);
    title->setObjectName(QStringLiteral("settings-account-row-title"));
    texts->addWidget(title);
    auto *subtitle = rowText(tr("Account"), m_accountRow, 1);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // Only a signed-out row leads somewhere: to the login screen.
    m_accountRow->setTappable(!user);
    // Connected on every rebuild, because the row is new each time; the old connection goes with
    // the old row.
    connect(m_accountRow, &TappableSettingsRow::clicked, this, [this] {
        if (!currentUserOrNone(m_container))
            openLoginScreen(m_container, this);
    });
    layout()->addWidget(m_accountRow);

    if (!user)
        return;
    m_signOutRow = new TappableSettingsRow(this);
    m_signOutRow->setObjectName(QStringLiteral("settings-account-sign-out"));
    auto *signOut = new QHBoxLayout(m_signOutRow);
    signOut->setContentsMargins(12, 8, 12, 8);
    signOut->setSpacing(16);
    signOut->addWidget(rowIcon(QStringLiteral("logout"), iconColor, m_signOutRow), 0, Qt::AlignVCenter);
    signOut->addWidget(rowText(tr("Sign Out"), m_signOutRow, 1), 1);
    m_signOutRow->setTappable(true);
    // At once, without a dialog; the result is not awaited.
    connect(m_signOutRow, &TappableSettingsRow::clicked, this,
            [this] { m_container.read(authServiceProvider)->signOutEverywhere(); });
    layout()->addWidget(m_signOutRow);
}

void DesktopAccountSection::changeEvent(QEvent *event)
{
    // Replaces the rows, as their texts are fixed when built.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}
