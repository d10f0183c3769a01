/*
 * Shows a fixed set of privacy texts: an intro, two cards of bullets and a closing note, in a
 * scrolling column under the app bar. The constructor builds the labels empty and keeps pointers
 * to them; retranslate() then fills them, and does so again on each language change without
 * rebuilding a widget. The number of bullets is set where the cards are built while their texts
 * stand in retranslate(), and the two must agree.
 */
#include "app/ui/PersonalInformationPage.h"

#include "app/ui/CenteredColumn.h"
#include "app/ui/PageAppBar.h"
#include "core/BuildConfig.h"
#include "core/ui/AppTheme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The format is forced to plain text so that Qt does not guess rich text from the content. At
// scale 1.0 the font is left unset and the label goes on following its parent's font; any other
// scale fixes a point size, for example 10 pt at 1.1 gives 11 pt.
QLabel *wrappedLabel(QWidget *parent, qreal scale = 1.0)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

// A card: heading, then each item behind a small dot in the primary colour.
QFrame *bulletCard(QWidget *parent, const QString &key, QLabel *&heading, QList<QLabel *> &items, int count)
{
    const AppColorScheme colors = colorSchemeOf(parent);
    auto *card = new QFrame(parent);
    card->setObjectName(key);
    // QLabel derives from QFrame, so without the #key part of the selector the background and
    // rounded corners would also apply to the labels inside the card.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(key, colors.surfaceContainerHigh.name()));
    auto *layout = new QVBoxLayout(card);
    // The bottom margin is 6 because the last item is followed by 10 of spacing: 6 + 10 gives the
    // same 16 as on the other sides.
    layout->setContentsMargins(16, 16, 16, 6);
    layout->setSpacing(0);
    heading = wrappedLabel(card, 1.15);
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addSpacing(12);
    for (int i = 0; i < count; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *dot = new QFrame(card);
        dot->setFixedSize(7, 7);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colors.primary.name()));
        auto *dotColumn = new QVBoxLayout;
        // Moves the dot down towards the middle of the first text line; the stretch under it keeps
        // it there when the item wraps to several lines.
        dotColumn->setContentsMargins(0, 7, 0, 0);
        dotColumn->addWidget(dot);
        dotColumn->addStretch();
        row->addLayout(dotColumn);
        QLabel *item = wrappedLabel(card);
        item->setObjectName(key + QStringLiteral("-item-") + QString::number(i));
        row->addWidget(item, 1);
        layout->addLayout(row);
        layout->addSpacing(10);
        items.append(item);
    }
    return card;
}
} // namespace

PersonalInformationPage::PersonalInformationPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("personal-information-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new PageAppBar(QStringLiteral("personal-information"), this);
    layout->addWidget(m_appBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("personal-information-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new CenteredColumn(contentMaxWidth, 16, scroll);
    QVBoxLayout *content = column->column();

    m_intro = wrappedLabel(column, 1.1);
    m_intro->setObjectName(QStringLiteral("personal-information-intro"));
    content->addWidget(m_intro);
    content->addSpacing(20);
    content->addWidget(
        bulletCard(column, QStringLiteral("personal-information-collected"), m_collectedHeading, m_collected, 5));
    content->addSpacing(16);
    content->addWidget(bulletCard(column, QStringLiteral("personal-information-shared"), m_sharedHeading, m_shared, 3));
    content->addSpacing(16);
    m_note = wrappedLabel(column, 0.9);
    m_note->setObjectName(QStringLiteral("personal-information-note"));
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(colorSchemeOf(this).secondaryText.name()));
    content->addWidget(m_note);
    content->addStretch();

    scroll->setWidget(column);
    layout->addWidget(scroll, 1);
    // Has to come after the last label is created, since it writes to all of them.
    retranslate();
}

// Reads the labels themselves, so the result is in the language now shown. With 5 collected and 3
// shared items the list has 12 entries; the title in the app bar is not among them.
QStringList PersonalInformationPage::texts() const
{
    QStringList all{m_intro->text(), m_collectedHeading->text()};
    for (const QLabel *item : m_collected)
        all << item->text();
    all << m_sharedHeading->text();
    for (const QLabel *item : m_shared)
        all << item->text();
    all << m_note->text();
    return all;
}

void PersonalInformationPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PersonalInformationPage::retranslate()
{
    m_appBar->setTitle(tr("Collected / Shared Personal Information"));
    m_intro->setText(tr("The lists below only cover information that this build may actually collect or share;"));
    m_collectedHeading->setText(tr("Collected personal information"));
    // One entry for each collected label, in display order; the constructor asked for 5. With
    // fewer entries at(i) would run past the end, and extra ones would not be shown.
    const QStringList collected{
        tr("Scripts, titles, descriptions, tags, imported/exported files, and local app settings are stored on your "
           "device by default."),
        tr("Account details such as your sign-in email, user ID, and authorization status are used for sign-in, "
           "authentication, and account management."),
        tr("Cloud-synced content and the account identifiers needed for sync are processed only when you enable "
           "cloud sync."),
        tr("Support contact details, such as the email address and message content you send us, are used to reply "
           "to questions and requests."),
        tr("Device and usage information, such as app version, basic device details, and feature usage, are used "
           "for troubleshooting, statistics, and product improvement.")};
    for (int i = 0; i < m_collected.size(); ++i)
        m_collected[i]->setText(collected.at(i));
    m_sharedHeading->setText(tr("Shared with third parties"));
    // Three entries, to match the count given for the shared card. The analytics service name
    // comes from the build configuration and is joined on outside tr(), so translators see just
    // the part from the colon on.
    const QStringList shared{
        tr("Supabase: used for account authentication, cloud sync, and cloud data storage."),
        QString::fromUtf8(buildconfig::analyticsServiceName) + tr(": used for anonymous analytics, feature statistics, "
                                                                  "crash troubleshooting, and performance monitoring."),
        tr("Google / Apple sign-in services: used to complete third-party account authorization.")};
    for (int i = 0; i < m_shared.size(); ++i)
        m_shared[i]->setText(shared.at(i));
    m_note->setText(tr("We do not sell your personal information. If you use only the offline local prompting "
                       "features, the related data usually stays on your device."));
}
