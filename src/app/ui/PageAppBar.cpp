/*
 * Puts a back button, a stretching title and any trailing widgets in one row, and pops the page
 * when the back button is clicked. The Navigator is looked up at click time, so the bar can be
 * built before its page is pushed; a click with no Navigator does nothing.
 */
#include "app/ui/PageAppBar.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

PageAppBar::PageAppBar(const QString &keyPrefix, QWidget *page) : QWidget(page)
{
    setObjectName(keyPrefix + QStringLiteral("-app-bar"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setSpacing(8);
    m_back = new QToolButton(this);
    m_back->setObjectName(keyPrefix + QStringLiteral("-back"));
    m_back->setAutoRaise(true);
    m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), palette().color(QPalette::WindowText), 24));
    m_back->setIconSize(QSize(24, 24));
    const QPointer<QWidget> guard(page);
    connect(m_back, &QToolButton::clicked, this, [guard] {
        if (!guard)
            return;
        if (Navigator *navigator = Navigator::of(guard))
            navigator->popPage(guard);
    });
    m_title = new QLabel(this);
    m_title->setObjectName(keyPrefix + QStringLiteral("-title"));
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_layout->addWidget(m_back);
    m_layout->addWidget(m_title, 1);
}

void PageAppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

// The title takes all the stretch, so widgets added here sit at the far end in call order. The bar
// becomes their parent and deletes them with itself.
void PageAppBar::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_layout->addWidget(widget);
}
