/*
 * Reduces the user, the cloud-sync setting and the controller's run state to one status, and shows
 * sync state in two widgets. HomeSyncButton listens to the setting and the run state, reads both
 * anew in refresh and starts its own sync. DesktopAccountSyncPanel reads no provider: its owner
 * passes in an Inputs value, each new value rebuilds the child widgets, and clicks go back through
 * the callbacks in that value.
 */
#include "account/ui/SyncStatusWidgets.h"

#include "account/AuthProviders.h"
#include "account/SyncController.h"
#include "account/ui/AccountIcons.h"
#include "account/ui/ClearChildWidgets.h"
#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/AppTheme.h"
#include "core/ui/CircularProgressIndicator.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Looks a text up at run time in the "CloudSync" context. Callers wrap the literal in
// QT_TRANSLATE_NOOP with the same context, because the translation tools cannot collect a text
// that reaches translate() as a variable.
QString syncStatusText(const char *source)
{
    return QCoreApplication::translate("CloudSync", source);
}

QString statusIconName(DesktopSyncStatus status)
{
    // There is no default case, so a compiler can warn when a status is added but not handled; the
    // empty string below is reached only by a value outside the enum.
    switch (status) {
    case DesktopSyncStatus::signedOut:
    case DesktopSyncStatus::disabled:
        return QStringLiteral("cloud_off");
    case DesktopSyncStatus::syncing:
        return QStringLiteral("sync");
    case DesktopSyncStatus::notSynced:
        return QStringLiteral("cloud_queue");
    case DesktopSyncStatus::synced:
        return QStringLiteral("cloud_done");
    case DesktopSyncStatus::failed:
        return QStringLiteral("sync_problem");
    }
    return QString();
}

// The error colour for a failure, else the secondary syncStatusText at 62 % opacity.
QColor statusColor(const QWidget *widget, DesktopSyncStatus status)
{
    const AppColorScheme colors = accountColorsOf(widget);
    if (status == DesktopSyncStatus::failed)
        return colors.error;
    QColor color = colors.secondaryText;
    color.setAlphaF(0.62f);
    return color;
}

// Writes a colour for a style sheet. The alpha goes out as a fraction from 0 to 1, unlike the
// other channels, which run from 0 to 255: opaque red becomes rgba(255,0,0,1).
QString colorCss(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}
} // namespace

QString desktopSyncStatusLabel(DesktopSyncStatus status)
{
    switch (status) {
    case DesktopSyncStatus::signedOut:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Not signed in"));
    case DesktopSyncStatus::disabled:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sync disabled"));
    case DesktopSyncStatus::syncing:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Syncing"));
    case DesktopSyncStatus::notSynced:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Not synced yet"));
    case DesktopSyncStatus::synced:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Synced"));
    case DesktopSyncStatus::failed:
        return syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sync failed"));
    }
    return QString();
}

// The first test that applies wins, so the order matters: without a user the result is signedOut
// even if the setting is off, and with the setting off it is disabled even while a run is still
// going. A run state that is not running, failed or notSynced counts as synced.
DesktopSyncStatus desktopSyncStatusOf(ProviderContainer &container)
{
    if (!currentUserOrNone(container))
        return DesktopSyncStatus::signedOut;
    if (!container.read(settingsProvider).cloudSyncEnabled)
        return DesktopSyncStatus::disabled;
    const SyncRunState state = container.read(syncStateProvider);
    if (state.kind == SyncRunState::Kind::running)
        return DesktopSyncStatus::syncing;
    if (state.kind == SyncRunState::Kind::failed)
        return DesktopSyncStatus::failed;
    if (state.kind == SyncRunState::Kind::notSynced)
        return DesktopSyncStatus::notSynced;
    return DesktopSyncStatus::synced;
}

// The container is kept by reference and must outlive the button. Both listeners ignore the values
// they are given and call refresh, which reads everything again, so it does not matter which
// provider changed first.
HomeSyncButton::HomeSyncButton(ProviderContainer &container, std::function<void(const QString &)> showSnackBar,
                               QWidget *parent)
    : QWidget(parent), m_container(container), m_showSnackBar(std::move(showSnackBar))
{
    setObjectName(QStringLiteral("HomeSyncButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("home-sync-button"));
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(24, 24));
    // A child of the button but in no layout, so refresh has to place it by hand.
    m_progress = new CircularProgressIndicator(m_button);
    m_progress->setFixedSize(20, 20);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { onHomeSyncPressed(); });
    m_settings = container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &) { refresh(); });
    m_state = container.listen(syncStateProvider, [this](const SyncRunState &, const SyncRunState &) { refresh(); });
    refresh();
}

void HomeSyncButton::refresh()
{
    setVisible(m_container.read(settingsProvider).cloudSyncEnabled);
    const SyncRunState state = m_container.read(syncStateProvider);
    const bool running = state.kind == SyncRunState::Kind::running;
    m_button->setEnabled(!running);
    m_progress->setVisible(running);
    // Centres the 20-pixel indicator using the size hint, which is available before the button has
    // been laid out: a hint 36 wide gives x = (36 - 20) / 2 = 8.
    m_progress->move((m_button->sizeHint().width() - 20) / 2, (m_button->sizeHint().height() - 20) / 2);
    if (running) {
        // The icon goes while a run is on, or it would show behind the indicator. Each branch sets
        // both icon and tooltip, so nothing is left over from the previous state.
        m_button->setIcon(QIcon());
        m_button->setToolTip(QString());
    } else if (state.kind == SyncRunState::Kind::failed) {
        m_button->setIcon(accountIcon(QStringLiteral("cloud_off"), QColor(0xD3, 0x2F, 0x2F), 24));
        m_button->setToolTip(syncFailureMessage(state.message));
    } else if (state.kind == SyncRunState::Kind::notSynced) {
        m_button->setIcon(accountIcon(QStringLiteral("cloud_queue"), palette().color(QPalette::WindowText), 24));
        m_button->setToolTip(desktopSyncStatusLabel(DesktopSyncStatus::notSynced));
    } else {
        m_button->setIcon(accountIcon(QStringLiteral("cloud_done"), palette().color(QPalette::WindowText), 24));
        m_button->setToolTip(syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sync completed")));
    }
}

void HomeSyncButton::onHomeSyncPressed()
{
    try {
        m_container.read(analyticsServiceProvider)->captureEvent(QStringLiteral("sync_clicked"));
    } catch (...) {
        // Without analytics the sync still runs.
    }
    // The run may outlast the button; the guarded pointer turns null when the button is destroyed,
    // and the callback then does nothing. A button that is no longer visible stays silent too.
    QPointer<HomeSyncButton> self(this);
    whenFinished(m_container.read(cloudSyncControllerProvider)->sync(false), [self](QFuture<void>) {
        if (!self || !self->isVisible() || !self->m_showSnackBar)
            return;
        // The future carries no result, so the outcome is read from the run state. Only idle and
        // failed produce a message; with notSynced or running nothing is shown.
        const SyncRunState state = self->m_container.read(syncStateProvider);
        if (state.kind == SyncRunState::Kind::idle)
            self->m_showSnackBar(syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sync completed")));
        else if (state.kind == SyncRunState::Kind::failed)
            self->m_showSnackBar(syncFailureMessage(state.message));
    });
}

DesktopAccountSyncPanel::DesktopAccountSyncPanel(const Inputs &inputs, QWidget *parent)
    : QWidget(parent), m_inputs(inputs)
{
    setObjectName(QStringLiteral("DesktopAccountSyncPanel"));
    // Made once and reused by every build, which casts layout() to this type without a check, so
    // it has to exist before the first build.
    new QVBoxLayout(this);
    build();
}

// Replaces all inputs at once and makes new child widgets, so a pointer to a child must not be
// kept across this call.
void DesktopAccountSyncPanel::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    build();
}

void DesktopAccountSyncPanel::build()
{
    clearChildWidgets(this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const Inputs &in = m_inputs;
    const bool collapsed = in.collapsed;
    layout->setContentsMargins(collapsed ? 4 : 16, 12, collapsed ? 4 : 16, 12);
    layout->setSpacing(8);
    const QColor color = statusColor(this, in.status);
    const QColor secondary = palette().color(QPalette::PlaceholderText);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(0,0,0,30);"));
    layout->addWidget(divider);

    const Qt::Alignment centre = collapsed ? Qt::AlignHCenter : Qt::Alignment();
    // The label alone chooses between the account entry and the sign-in button; the status is not
    // consulted, so the owner has to keep the two in agreement.
    if (in.accountLabel) {
        if (collapsed) {
            auto *avatar = new QToolButton(this);
            avatar->setObjectName(QStringLiteral("desktop-account-avatar"));
            avatar->setAutoRaise(true);
            avatar->setFixedSize(40, 40);
            avatar->setIconSize(QSize(32, 32));
            avatar->setIcon(accountIcon(QStringLiteral("account_circle"), palette().color(QPalette::Highlight), 32));
            avatar->setToolTip(*in.accountLabel);
            // The callback is looked up in m_inputs at the time of the click, not copied here.
            // Calling an empty std::function would throw, hence the test; the other buttons do the
            // same.
            connect(avatar, &QToolButton::clicked, this, [this] {
                if (m_inputs.onOpenAccount)
                    m_inputs.onOpenAccount();
            });
            layout->addWidget(avatar, 0, centre);
        } else {
            // A flat button serves as the container, so that the whole row, picture and texts
            // included, acts as one click target.
            auto *row = new QPushButton(this);
            row->setObjectName(QStringLiteral("desktop-account-row"));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            auto *avatar = new QLabel(row);
            avatar->setPixmap(
                accountIconPixmap(QStringLiteral("account_circle"), palette().color(QPalette::Highlight), 32));
            rowLayout->addWidget(avatar);
            auto *texts = new QVBoxLayout;
            auto *email = new QLabel(*in.accountLabel, row);
            email->setWordWrap(true);
            // Room for two lines of a long address: with a line spacing of 17 the label stops at
            // 34 pixels and the rest is cut off.
            email->setMaximumHeight(email->fontMetrics().lineSpacing() * 2);
            auto *caption = new QLabel(syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Account")), row);
            caption->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(secondary)));
            texts->addWidget(email);
            texts->addWidget(caption);
            rowLayout->addLayout(texts, 1);
            // A push button takes its size hint from its own text and icon, both empty here, and
            // not from the layout inside it, so the height must be set.
            row->setMinimumHeight(52);
            connect(row, &QPushButton::clicked, this, [this] {
                if (m_inputs.onOpenAccount)
                    m_inputs.onOpenAccount();
            });
            layout->addWidget(row);
        }
    } else if (collapsed) {
        auto *signIn = new QToolButton(this);
        signIn->setObjectName(QStringLiteral("desktop-sign-in"));
        signIn->setAutoRaise(true);
        signIn->setIcon(accountIcon(QStringLiteral("login"), palette().color(QPalette::WindowText), 24));
        signIn->setIconSize(QSize(24, 24));
        signIn->setToolTip(syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sign in")));
        connect(signIn, &QToolButton::clicked, this, [this] {
            if (m_inputs.onSignIn)
                m_inputs.onSignIn();
        });
        layout->addWidget(signIn, 0, centre);
    } else {
        // Has the same object name as the collapsed form, so a lookup by name finds the sign-in
        // button in either width.
        auto *signIn = new QPushButton(accountIcon(QStringLiteral("login"), palette().color(QPalette::Highlight), 18),
                                       syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sign in")), this);
        signIn->setObjectName(QStringLiteral("desktop-sign-in"));
        connect(signIn, &QPushButton::clicked, this, [this] {
            if (m_inputs.onSignIn)
                m_inputs.onSignIn();
        });
        layout->addWidget(signIn);
    }

    const QString label = desktopSyncStatusLabel(in.status);
    auto *statusIcon = new QLabel(this);
    statusIcon->setObjectName(QStringLiteral("desktop-sync-status-icon"));
    statusIcon->setPixmap(accountIconPixmap(statusIconName(in.status), color, 20));
    // The narrow form has no room for the status text and moves it to the tooltip. It ends with
    // the settings button and returns early, so showSyncButton has no effect while collapsed.
    if (collapsed) {
        statusIcon->setToolTip(label);
        layout->addWidget(statusIcon, 0, centre);
        auto *gear = new QToolButton(this);
        gear->setObjectName(QStringLiteral("desktop-settings-gear"));
        gear->setAutoRaise(true);
        gear->setIcon(accountIcon(QStringLiteral("settings"), palette().color(QPalette::WindowText), 24));
        gear->setIconSize(QSize(24, 24));
        gear->setToolTip(syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Open Settings")));
        connect(gear, &QToolButton::clicked, this, [this] {
            if (m_inputs.onOpenSettings)
                m_inputs.onOpenSettings();
        });
        layout->addWidget(gear, 0, centre);
        return;
    }
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(statusIcon);
    auto *statusLabel = new QLabel(label, this);
    statusLabel->setObjectName(QStringLiteral("desktop-sync-status-label"));
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(color)));
    statusRow->addWidget(statusLabel, 1);
    layout->addLayout(statusRow);
    if (in.showSyncButton) {
        // Only the caption depends on a failure; "Retry" and "Sync now" both call onSync.
        auto *sync = new QPushButton(in.status == DesktopSyncStatus::failed
                                         ? syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Retry"))
                                         : syncStatusText(QT_TRANSLATE_NOOP("CloudSync", "Sync now")),
                                     this);
        sync->setObjectName(QStringLiteral("desktop-sync-now"));
        // The panel does not follow the run itself: the button becomes usable again only when
        // setInputs brings a status other than syncing.
        sync->setEnabled(in.status != DesktopSyncStatus::syncing);
        connect(sync, &QPushButton::clicked, this, [this] {
            if (m_inputs.onSync)
                m_inputs.onSync();
        });
        layout->addWidget(sync);
    }
}
