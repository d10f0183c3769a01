/*
 * Hosts the settings view under a back button and reports the wish to leave through the m_leave
 * callback, which the button and Esc share. The page does not hide itself; that is up to the
 * callback's owner. It takes the keyboard focus whenever it is shown, so Esc works without a click
 * first.
 */
#include "app/ui/DesktopSettingsPage.h"

#include "app/ui/AppSettingsBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "settings/ui/SettingsBlocks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DesktopSettingsPage::DesktopSettingsPage(ProviderContainer &container, std::function<void()> leave, QWidget *parent)
    : QWidget(parent), m_leave(std::move(leave))
{
    setObjectName(u"DesktopSettingsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_back = new QToolButton(this);
    m_back->setObjectName(u"desktop-settings-back"_s);
    m_back->setAutoRaise(true);
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setThemedIcon(m_back, u"arrow_back"_s);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_leave)
            m_leave();
    });
    auto *top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    top->addWidget(m_back);
    top->addStretch();
    layout->addLayout(top);
    // Comes before the view is created, since the view's callback can only find blocks that are
    // registered.
    registerAppSettingsBlocks();
    // The callback keeps a reference to the container, which must therefore outlive the view. A
    // section without a block gives an empty list, not a list holding null.
    m_view = new SettingsWindowView(
        [&container](SettingsSection section, QWidget *parent, MessageArea *messenger) -> QList<QWidget *> {
            QWidget *block = buildSettingsBlock(section, SettingsBlockContext{container, parent, messenger});
            return block ? QList<QWidget *>{block} : QList<QWidget *>{};
        },
        this);
    layout->addWidget(m_view, 1);
    retranslate();
}

void DesktopSettingsPage::keyPressEvent(QKeyEvent *event)
{
    // Esc with a modifier, such as Shift+Esc, goes to the base class. Plain Esc ends here and does
    // not travel on to the parent widget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_leave)
            m_leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void DesktopSettingsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DesktopSettingsPage::retranslate()
{
    m_back->setText(tr("Back"));
}
