/*
 * Builds the About block once, from top to bottom, and connects its rows to the actions they
 * start. The constructor creates the widgets without their texts; retranslate() fills those in and
 * can run again for another language. apply() only decides whether the Danger Zone shows, and the
 * subscription to the current user runs it again when that user changes. Row clicks are passed on
 * to helpers for updates, links, mail, sharing, page navigation and account deletion.
 */
#include "app/ui/AboutSettingsBlock.h"
#include "account/AuthProviders.h"
#include "app/ui/AboutTexts.h"

#include "account/ui/DeleteAccountDialog.h"
#include "app/ui/PersonalInformationPage.h"
#include "app/ui/SupportActions.h"
#include "app/ui/UpdatePrompts.h"
#include "core/ui/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsGroup.h"
#include "settings/ui/SettingsScreenRows.h"
#include "settings/ui/SettingsTextStyles.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The app's icon at 56 px: the window icon, or a drawn stand-in where none is installed.
QPixmap appIconPixmap(const QWidget *widget)
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(56, 56);
    // Allocated in device pixels and then given the ratio, so the drawing below can work in 56
    // logical units: at a ratio of 2 the tile has 112 pixels a side but still shows at 56. The
    // ratio has to be set before the painter opens.
    QPixmap tile(QSize(56, 56) * widget->devicePixelRatioF());
    tile.setDevicePixelRatio(widget->devicePixelRatioF());
    // A new pixmap starts with undefined content; clearing it keeps the corners outside the
    // rounded square transparent.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorSchemeOf(widget).primary);
    painter.drawRoundedRect(QRectF(0, 0, 56, 56), 14, 14);
    // An offset of 12 centres the 32 px glyph in the tile: 12 + 32 + 12 = 56.
    painter.drawPixmap(
        12, 12, materialIconPixmap(QStringLiteral("record_voice_over"), Qt::white, 32, widget->devicePixelRatioF()));
    return tile;
}
} // namespace

AboutSettingsBlock::AboutSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, QStringLiteral("settings-about-block"), parent)
{
    // The order of the calls on rows() is the order on screen, so a new widget has to be added at
    // the place where it should appear.
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("settings-about-icon"));
    icon->setFixedSize(56, 56);
    icon->setPixmap(appIconPixmap(this));
    rows()->addWidget(icon);
    rows()->addSpacing(12);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("settings-about-name"));
    styleSettingsLabel(m_name, SettingsTextStyle::largeTitle, QFont::DemiBold);
    rows()->addWidget(m_name);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("settings-about-version"));
    // Lets the user select and copy the version with the mouse.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleSettingsLabel(m_version, SettingsTextStyle::bodyMedium);
    rows()->addWidget(m_version);
    rows()->addSpacing(8);
    m_tagline = new QLabel(this);
    m_tagline->setObjectName(QStringLiteral("settings-about-tagline"));
    m_tagline->setWordWrap(true);
    styleSettingsLabel(m_tagline, SettingsTextStyle::bodyMedium);
    rows()->addWidget(m_tagline);
    rows()->addSpacing(8);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("settings-about-legal-notice"));
    styleSettingsLabel(m_notice, SettingsTextStyle::bodySmall, QFont::Normal, true);
    rows()->addWidget(m_notice);
    rows()->addSpacing(8);
    // The licences of the data the app bundles, and where the project lives.
    m_dataNotices = new QLabel(this);
    m_dataNotices->setObjectName(QStringLiteral("settings-about-data-notices"));
    m_dataNotices->setWordWrap(true);
    styleSettingsLabel(m_dataNotices, SettingsTextStyle::bodySmall, QFont::Normal, true);
    rows()->addWidget(m_dataNotices);
    rows()->addSpacing(4);
    m_site = new QLabel(this);
    m_site->setObjectName(QStringLiteral("settings-about-site"));
    // With this off, QLabel emits linkActivated instead of opening the address itself, so the
    // click reaches openExternalLink like the other links here.
    m_site->setOpenExternalLinks(false);
    connect(m_site, &QLabel::linkActivated, this, [this](const QString &link) { openExternalLink(this, link); });
    rows()->addWidget(m_site);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colorSchemeOf(this).divider.name()));
    // 16 above, the line's 1 and 15 below make an even 32 px between the site link and the first
    // row.
    rows()->addSpacing(16);
    rows()->addWidget(divider);
    rows()->addSpacing(15);

    m_checkUpdates = listRow(QStringLiteral("settings-about-check-updates"), QStringLiteral("system_update"), this);
    connect(m_checkUpdates, &SettingsNavigationRow::clicked, this, [this] { checkForUpdatesManually(this); });
    rows()->addWidget(m_checkUpdates);
    m_dataLists = listRow(QStringLiteral("settings-about-data-lists"), QStringLiteral("checklist"), this);
    connect(m_dataLists, &SettingsNavigationRow::clicked, this, &AboutSettingsBlock::openPersonalInformation);
    rows()->addWidget(m_dataLists);
    rows()->addSpacing(12);

    m_support = new SettingsGroup(QStringLiteral("settings-about-support-group"), this);
    // Rows inside a group get the group as their parent, while the two stand-alone rows above
    // belong to the block.
    m_feedback = listRow(QStringLiteral("settings-about-feedback"), QStringLiteral("email"), m_support);
    connect(m_feedback, &SettingsNavigationRow::clicked, this,
            [this] { sendFeedbackMail(this, SupportSurface::desktop); });
    m_support->addRow(m_feedback);
    m_share = listRow(QStringLiteral("settings-about-share"), QStringLiteral("share"), m_support);
    connect(m_share, &SettingsNavigationRow::clicked, this, &AboutSettingsBlock::shareFromRow);
    m_support->addRow(m_share);
    rows()->addWidget(m_support);

    m_legal = new SettingsGroup(QStringLiteral("settings-about-legal-group"), this);
    m_privacy = listRow(QStringLiteral("settings-about-privacy-policy"), QStringLiteral("privacy_tip"), m_legal);
    connect(m_privacy, &SettingsNavigationRow::clicked, this, [this] {
        // The language is read on the click, so the page matches the language in use then, not the
        // one at construction.
        openExternalLink(this, legalPageUrl(LegalPage::privacy, appLocalizationsOf(this).language()).toString());
    });
    m_legal->addRow(m_privacy);
    m_terms = listRow(QStringLiteral("settings-about-terms"), QStringLiteral("description"), m_legal);
    connect(m_terms, &SettingsNavigationRow::clicked, this, [this] {
        openExternalLink(this, legalPageUrl(LegalPage::terms, appLocalizationsOf(this).language()).toString());
    });
    m_legal->addRow(m_terms);
    rows()->addWidget(m_legal);

    m_dangerZone = new SettingsGroup(QStringLiteral("settings-about-danger-zone-group"), this);
    m_deleteAccount =
        listRow(QStringLiteral("settings-about-delete-account"), QStringLiteral("delete_forever"), m_dangerZone);
    // Icon and title are coloured separately, so both need the error colour to mark the row as
    // destructive.
    m_deleteAccount->setIconColor(colorSchemeOf(this).error);
    m_deleteAccount->setTitleColor(colorSchemeOf(this).error);
    connect(m_deleteAccount, &SettingsNavigationRow::clicked, this, &AboutSettingsBlock::openDeleteAccount);
    m_dangerZone->addRow(m_deleteAccount);
    rows()->addWidget(m_dangerZone);

    // Signing in or out is not a settings change, so the user needs a subscription of its own.
    // Inside the lambda this->container() is the method; the plain name would mean the
    // constructor's parameter, which is not captured.
    m_user = listenToCurrentUser(container, [this] { apply(this->container().read(settingsProvider)); });
    // Stays at the end: apply() and retranslate() dereference the widgets created above, which are
    // null until then. It also can't move to the base constructor, where virtual calls would not
    // reach this class's overrides.
    start();
}

SettingsNavigationRow *AboutSettingsBlock::listRow(const QString &key, const QString &icon, QWidget *parent)
{
    auto *row = new SettingsNavigationRow(key, icon, parent);
    // Relies on the row having its layout as soon as it is constructed.
    row->layout()->setContentsMargins(8, 8, 8, 8);
    return row;
}

void AboutSettingsBlock::apply(const AppSettings &)
{
    // The settings passed in play no part; only the presence of a signed-in user counts. Hiding
    // the group takes its title and the delete row away together.
    m_dangerZone->setVisible(currentUserOrNone(container()).has_value());
}

void AboutSettingsBlock::retranslate()
{
    // The product name is set as it is, without tr(), so it reads the same in each language.
    m_name->setText(QStringLiteral("Oratelle"));
    m_tagline->setText(tr("Voice-follow teleprompter that listens to you speak"));
    m_version->setText(aboutVersionLine());
    m_notice->setText(tr("© 2026 Oratelle. All rights reserved."));
    // One notice per line: three notices give three lines, and word wrap may break each further.
    m_dataNotices->setText(bundledDataNotices().join(QLatin1Char('\n')));
    // The address fills both the link target and the visible text. Escaping keeps a quote or an
    // ampersand in it from breaking the markup.
    m_site->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(projectSiteAddress().toHtmlEscaped()));
    m_checkUpdates->setTitle(tr("Check for Updates"));
    m_checkUpdates->setSubtitle(tr("Check whether a newer build of Oratelle is available"));
    m_dataLists->setTitle(tr("Collected / Shared Personal Information"));
    m_dataLists->setSubtitle(tr("View collected/shared personal information"));
    m_support->setTitle(tr("Support"));
    m_feedback->setTitle(tr("Send Feedback"));
    m_feedback->setSubtitle(feedbackSubtitle());
    m_share->setTitle(tr("Share with Friends"));
    m_share->setSubtitle(tr("Recommend Oratelle to others"));
    m_legal->setTitle(tr("Legal"));
    m_privacy->setTitle(tr("Privacy Policy"));
    m_terms->setTitle(tr("Terms of Use"));
    m_dangerZone->setTitle(tr("Danger Zone"));
    m_deleteAccount->setTitle(tr("Delete Account"));
    m_deleteAccount->setSubtitle(tr("Permanently delete your account and cloud data"));
}

void AboutSettingsBlock::openPersonalInformation()
{
    // Without a navigator around the block the click does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new PersonalInformationPage, QStringLiteral("personal_information"));
}

void AboutSettingsBlock::shareFromRow()
{
    // The sheet points at the row; a row that is not laid out gives no anchor.
    std::optional<QRect> anchor;
    // The anchor is in window coordinates: a 400 by 56 row at (20, 300) in its window gives the
    // rectangle (20, 300, 400, 56). In the other case the optional stays empty.
    if (m_share->isVisible() && !m_share->size().isEmpty())
        anchor = QRect(m_share->mapTo(m_share->window(), QPoint(0, 0)), m_share->size());
    shareApp(this, SupportSurface::desktop, anchor);
}

void AboutSettingsBlock::openDeleteAccount()
{
    // The message area is looked up on each click rather than kept from construction.
    openDeleteAccountDialog(container(), MessageArea::of(this), this);
}
