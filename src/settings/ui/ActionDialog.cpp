/*
 * Builds a modal dialog as one column: a heading, a body that addText fills downwards, and a row
 * of buttons from addAction. The constructor creates both inner layouts, so texts and actions can
 * be added in any order before openAndForget shows the result. The widgets are children of the
 * dialog and are deleted with it.
 */
#include "settings/ui/ActionDialog.h"

#include "core/ui/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The parent is the top-level window around the given widget, so deleting that inner widget alone
// does not take the dialog with it. A null parent is allowed.
ActionDialog::ActionDialog(QWidget *parent, const QString &key, const QString &title)
    : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(key);
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(360);
    setMaximumWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(key + QStringLiteral("-title"));
    QFont font = heading->font();
    // A 10 point font gives a 14 point heading.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    layout->addLayout(m_body);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch comes before the buttons, so it takes the spare width and pushes them to the end
    // of the row.
    actions->addStretch();
    layout->addSpacing(8);
    layout->addLayout(actions);
    m_actions = actions;
}

QLabel *ActionDialog::addText(const QString &text, const QString &key)
{
    auto *label = new QLabel(text, this);
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->addWidget(label);
    return label;
}

QPushButton *ActionDialog::addAction(const QString &key, const QString &text, Style style, std::function<void()> action)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(key);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise click one of them.
    button->setAutoDefault(false);
    // Colours are read once here, so a button keeps them if the scheme changes while the dialog is
    // open.
    const AppColorScheme colors = colorSchemeOf(this);
    switch (style) {
    case Style::text:
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; }").arg(colors.primary.name()));
        break;
    case Style::filled:
    case Style::danger: {
        const QColor background = style == Style::filled ? colors.primary : colors.error;
        // Filled takes its text colour from the scheme. Danger uses fixed ones: dark red on a dark
        // scheme, white on a light one.
        const QColor foreground = style == Style::filled ? colors.onPrimary
                                  : colors.dark          ? QColor(0x69, 0x00, 0x05)
                                                         : QColor(Qt::white);
        button->setProperty("accent", true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                             "border-radius: 16px; padding: 8px 16px; }")
                                  .arg(background.name(), foreground.name()));
        break;
    }
    }
    // An empty function is allowed and gives a button that does nothing when clicked.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_actions->addWidget(button);
    return button;
}

void ActionDialog::openAndForget()
{
    // The dialog must be created with new, and pointers to it or its labels and buttons must not
    // be used after it closes. open() returns at once, so the caller runs on while the dialog is
    // showing.
    setAttribute(Qt::WA_DeleteOnClose);
    open();
}
