/*
 * Shows the scripts as a list with search and new or import buttons, and reports what the user
 * does to callbacks. A new state is stored, its scripts go into the model, and refresh picks the
 * loading, error or data page; the delegate then paints rows from the model's roles. Clicks, keys,
 * long presses and the dots button end in a callback or in the row menu. The highlighted row
 * follows the id passed to setSelectedId, not the click itself. Widget, model and delegate each
 * hold a compact flag, and setCompact changes them together.
 */
#include "library/ui/DesktopScriptLibrary.h"

#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/ElementKeys.h"
#include "core/ui/MaterialIcons.h"
#include "library/ui/ScriptRowMenuButtons.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Titles are matched here, while matches in the text arrive as ids the caller has already found.
// The query " Talk " is trimmed to "talk" and finds "My TALK"; a script whose id is in
// contentMatches stays whatever its title is. A blank query returns the whole list and ignores
// contentMatches. The order of the input is kept.
QList<ScriptSummary> filterScriptsByQuery(const QList<ScriptSummary> &scripts, const QString &query,
                                          const QSet<qint64> &contentMatches)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return scripts;
    QList<ScriptSummary> result;
    for (const ScriptSummary &script : scripts) {
        if (script.title.contains(needle, Qt::CaseInsensitive) || contentMatches.contains(script.id))
            result << script;
    }
    return result;
}

// m_snippets runs parallel to m_scripts, and data reads both by row, so they are filled within the
// same reset. Making the one-line snippets here spares the work on each paint. The reset also
// makes a view lose its current row, which DesktopScriptLibrary::setState restores.
void ScriptListModel::setScripts(const QList<ScriptSummary> &scripts)
{
    beginResetModel();
    m_scripts = scripts;
    m_snippets.clear();
    m_snippets.reserve(scripts.size());
    for (const ScriptSummary &script : scripts) {
        QString snippet = script.contentPreview;
        // The pair has to go first: "a\r\nb" becomes "a b", whereas replacing the two characters
        // singly would leave two spaces.
        snippet.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
        m_snippets << snippet;
    }
    endResetModel();
}

// The id is kept apart from the rows, so the selection survives setScripts and may name a script
// that is not listed.
void ScriptListModel::setSelectedId(std::optional<qint64> id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    // The signal spans all rows because the old and the new selected row both need repainting. An
    // empty model has no last row to name, so it sends nothing.
    if (!m_scripts.isEmpty())
        emit dataChanged(index(0), index(int(m_scripts.size()) - 1), {selectedRole});
}

// A full reset and not dataChanged, because the row height differs between the modes as well and
// the view has to lay its rows out again.
void ScriptListModel::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    beginResetModel();
    m_compact = compact;
    endResetModel();
}

int ScriptListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of this flat list have no children.
    return parent.isValid() ? 0 : int(m_scripts.size());
}

QVariant ScriptListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_scripts.size())
        return {};
    const ScriptSummary &script = m_scripts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return script.title;
    case Qt::ToolTipRole:
        // A compact row shows just an icon, so the title moves into the tooltip.
        return m_compact ? QVariant(script.title) : QVariant();
    case subtitleRole:
        return m_snippets.at(index.row());
    case idRole:
        return script.id;
    case selectedRole:
        // An empty selection compares unequal to any id, so no row is marked then.
        return m_selected == script.id;
    case elementKeyRole:
        // For id 12 the key is "desktop-script-row-12", or "desktop-script-collapsed-12" in
        // compact mode.
        return (m_compact ? u"desktop-script-collapsed-"_s : u"desktop-script-row-"_s) + QString::number(script.id);
    default:
        return {};
    }
}

QColor DesktopScriptLibrary::highlightColor(bool dark)
{
    return dark ? QColor(0x39, 0x3D, 0x4F) : QColor(0xE7, 0xEB, 0xF2);
}

// The one source for the place of the dots: painting, hit tests, tooltip and menu position use it,
// so they agree. For a row at 0,0 of 300 by 56, right() is 299 and the centre's y is 27, which
// gives a 28 by 28 square at 267,13.
QRect ScriptRowDelegate::menuButtonRect(const QRect &row)
{
    return QRect(row.right() - 32, row.center().y() - 14, 28, 28);
}

// The list view is set to uniform item sizes and applies one row's size to all, so the height must
// not depend on the script.
QSize ScriptRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return m_compact ? QSize(option.rect.width(), 44) : QSize(option.rect.width(), 56);
}

void ScriptRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(ScriptListModel::selectedRole).toBool();
    const QPalette &palette = option.palette;
    const QRect rect = option.rect.adjusted(4, 2, -4, -2);
    // A selected row gets a rounded fill and no separator. An unselected full row gets a thin line
    // along its bottom edge, and an unselected compact row gets neither.
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(rect, 8, 8);
        painter->fillPath(path, DesktopScriptLibrary::highlightColor(m_dark));
    } else if (!m_compact) {
        painter->setPen(QPen(palette.color(QPalette::Mid), 0.5));
        painter->drawLine(option.rect.bottomLeft() + QPoint(12, 0), option.rect.bottomRight() - QPoint(12, 0));
    }
    const QColor text = palette.color(QPalette::Text);
    if (m_compact) {
        // The 22 pixel icon is centred by stepping back half its size. Passing the device's pixel
        // ratio keeps it sharp on scaled screens.
        painter->drawPixmap(QRect(rect.center() - QPoint(11, 11), QSize(22, 22)),
                            materialIconPixmap(u"description"_s, text, 22, painter->device()->devicePixelRatioF()));
        // This early return needs its own restore to match the save at the top.
        painter->restore();
        return;
    }
    // The 40 pixels at the right keep text clear of the dots. A row of 300 by 56 at 0,0 gives a
    // text area from 16,8 to 255,47, and the dots start at 267. The title takes y 8 to 27 and the
    // subtitle 28 to 47.
    const QRect textRect = rect.adjusted(12, 6, -40, -6);
    QFont titleFont = option.font;
    // The weight is set before the metrics are made, because semi-bold text is wider and the title
    // has to be cut for the font it is drawn in.
    titleFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter->setFont(titleFont);
    painter->setPen(text);
    const QFontMetrics titleMetrics(titleFont);
    const QRect titleRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, titleRect.width()));
    QFont subtitleFont = option.font;
    subtitleFont.setPointSizeF(option.font.pointSizeF() * 0.88);
    painter->setFont(subtitleFont);
    QColor secondary = text;
    secondary.setAlphaF(0.6);
    painter->setPen(secondary);
    const QRect subtitleRect(textRect.left(), titleRect.bottom() + 1, textRect.width(), textRect.height() / 2);
    painter->drawText(
        subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitleFont)
            .elidedText(index.data(ScriptListModel::subtitleRole).toString(), Qt::ElideRight, subtitleRect.width()));
    // Measured from option.rect and not from the inset rect, as the hit tests do. Taking 4 pixels
    // off each side of the 28 pixel square leaves room for the 20 pixel icon.
    const QRect dots = menuButtonRect(option.rect);
    painter->drawPixmap(dots.adjusted(4, 4, -4, -4),
                        materialIconPixmap(u"more_vert"_s, text, 20, painter->device()->devicePixelRatioF()));
    painter->restore();
}

// Acts on the release of the left button over the dots and reports where the menu should open: the
// lower left corner of the dots on screen, or the mouse position when the option names no widget.
// Other events take the default path.
bool ScriptRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!m_compact && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect dots = menuButtonRect(option.rect);
        if (mouse->button() == Qt::LeftButton && dots.contains(mouse->position().toPoint())) {
            const auto *view = qobject_cast<const QWidget *>(option.widget);
            const QPoint anchor = view ? view->mapToGlobal(dots.bottomLeft()) : mouse->globalPosition().toPoint();
            emit menuRequested(index, anchor);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Also gives the dots their name in elementParts and in m_menuButtons, so the tooltip and those
// names match.
QString ScriptRowDelegate::menuButtonLabel(const QString &title)
{
    return tr("More controls") + u": "_s + title;
}

// The dots have a tooltip of their own. The rest of a full row falls back to ToolTipRole, which is
// empty outside compact mode.
bool ScriptRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (!m_compact && event->type() == QEvent::ToolTip && menuButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), menuButtonLabel(index.data().toString()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Describes the dots, which are painted and not a widget, by key, rectangle and name. For id 12
// the key is "desktop-script-row-menu-12". Compact rows have no dots and so no parts.
QVariantList ScriptRowDelegate::elementParts(const QModelIndex &index, const QRect &rowRect) const
{
    if (m_compact || !index.isValid())
        return {};
    return {QVariantMap{
        {u"key"_s, u"desktop-script-row-menu-"_s + QString::number(index.data(ScriptListModel::idRole).toLongLong())},
        {u"rect"_s, menuButtonRect(rowRect)},
        {u"name"_s, menuButtonLabel(index.data().toString())}}};
}

namespace {
QPushButton *keyedButton(const QString &key, bool filled, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    if (!filled)
        button->setFlat(false);
    else
        button->setProperty("accent", true); // filled in the theme's accent colour
    return button;
}
// Carries an icon and no text, so retranslate gives it a tooltip that says what it does.
QToolButton *keyedToolButton(const QString &key, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    setThemedIcon(button, icon, QPalette::ButtonText, 22);
    button->setIconSize(QSize(22, 22));
    return button;
}
} // namespace

DesktopScriptLibrary::DesktopScriptLibrary(ScriptLibraryActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"desktop-script-list"_s);
    m_model = new ScriptListModel(this);
    m_delegate = new ScriptRowDelegate(this);
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CircularProgressIndicator(m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_error = new QWidget(this);
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    m_errorIcon = new QLabel(m_error);
    m_errorIcon->setObjectName(u"desktop-script-list-error-icon"_s);
    m_errorIcon->setAlignment(Qt::AlignCenter);
    m_errorIcon->setPixmap(materialIconPixmap(u"error_outline"_s, QColor(0xD3, 0x2F, 0x2F), 32));
    errorLayout->addWidget(m_errorIcon);
    m_errorText = new QLabel(m_error);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText);
    m_retry = keyedButton(u"desktop-script-list-retry"_s, false, m_error);
    m_retry->setFlat(true);
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_actions.retry)
            m_actions.retry();
    });
    m_stack->addWidget(m_error);

    m_data = new QWidget(this);
    m_data->setObjectName(u"desktop-script-list-surface"_s);
    auto *dataLayout = new QVBoxLayout(m_data);
    dataLayout->setContentsMargins(8, 8, 8, 8);
    m_actionGroup = new QWidget(m_data);
    m_actionGroup->setObjectName(u"desktop-script-action-group"_s);
    // The grid starts empty; placeActionButtons puts the two buttons in it according to the width.
    new QGridLayout(m_actionGroup);
    m_actionGroup->layout()->setContentsMargins(0, 0, 0, 0);
    m_new = keyedButton(u"desktop-script-new"_s, true, m_actionGroup);
    m_import = keyedButton(u"desktop-script-import"_s, false, m_actionGroup);
    setTabOrder(m_new, m_import);
    connect(m_new, &QPushButton::clicked, this, [this] {
        if (m_actions.create)
            m_actions.create();
    });
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_actions.import)
            m_actions.import();
    });
    dataLayout->addWidget(m_actionGroup);

    m_compactActions = new QWidget(m_data);
    auto *compactLayout = new QVBoxLayout(m_compactActions);
    compactLayout->setContentsMargins(0, 0, 0, 0);
    // These stand in for the labelled buttons in compact mode and call the same actions.
    // setCompact shows one group and hides the other.
    m_newCompact = keyedToolButton(u"desktop-script-new-collapsed"_s, u"add"_s, m_compactActions);
    m_importCompact = keyedToolButton(u"desktop-script-import-collapsed"_s, u"file_open"_s, m_compactActions);
    compactLayout->addWidget(m_newCompact, 0, Qt::AlignHCenter);
    compactLayout->addWidget(m_importCompact, 0, Qt::AlignHCenter);
    connect(m_newCompact, &QToolButton::clicked, this, [this] {
        if (m_actions.create)
            m_actions.create();
    });
    connect(m_importCompact, &QToolButton::clicked, this, [this] {
        if (m_actions.import)
            m_actions.import();
    });
    dataLayout->addWidget(m_compactActions);

    m_search = new QLineEdit(m_data);
    m_search->setObjectName(u"desktop-script-search"_s);
    m_searchIcon =
        m_search->addAction(materialIcon(u"search"_s, palette().color(QPalette::Text), 18), QLineEdit::LeadingPosition);
    // textEdited reports typing by the user and stays silent when the text is set by code. The
    // rows do not change here; they change when setState brings another list.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_actions.queryChanged)
            m_actions.queryChanged(text);
    });
    dataLayout->addWidget(m_search);
    auto *divider = new QFrame(m_data);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    dataLayout->addWidget(divider);

    m_list = new QListView(m_data);
    m_list->setObjectName(u"desktop-script-rows"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // The view's own selection is off because the highlight comes from selectedRole. The view
    // still has a current row, which the keyboard handling uses.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_actions.select)
            m_actions.select(m_model->scripts().at(index.row()));
    });
    // The position arrives in viewport coordinates, which suits indexAt, and so it is mapped to
    // the screen through the viewport too.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid() && !m_compact)
            openRowMenu(m_model->scripts().at(index.row()), m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_delegate, &ScriptRowDelegate::menuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        openRowMenu(m_model->scripts().at(index.row()), at);
    });
    // Keys: Enter or Space selects the current row; the menu key or Shift+F10 opens its menu.
    m_list->installEventFilter(this);
    // Key events reach the list and mouse events reach its viewport, so the filter has to sit on
    // both.
    m_list->viewport()->installEventFilter(this);
    // A long press opens the row menu. eventFilter starts the timer on a left press and stops it
    // when the pointer moves too far, leaves or is released; a timeout therefore acts on the row
    // under m_pressAt.
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_list->indexAt(m_pressAt);
        if (index.isValid() && !m_compact)
            openRowMenu(m_model->scripts().at(index.row()), m_list->viewport()->mapToGlobal(m_pressAt));
    });
    dataLayout->addWidget(m_list, 1);
    // Gets the delegate's own label and rectangle functions, so these buttons match the dots that
    // are painted. Pressing one opens the menu at the same corner as a click on the dots.
    m_menuButtons = new ScriptRowMenuButtons(
        m_list, m_data,
        {[](const QModelIndex &index) { return ScriptRowDelegate::menuButtonLabel(index.data().toString()); },
         &ScriptRowDelegate::menuButtonRect, [this](const QModelIndex &index) { openMenuAtButton(index); }},
        this);
    m_noMatch = new QLabel(m_data);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setWordWrap(true);
    // Has the same stretch as the list, because refresh shows one of the two in that space.
    dataLayout->addWidget(m_noMatch, 1);
    m_stack->addWidget(m_data);

    retranslate();
    // Comes after everything is built: it uses m_menuButtons without a null check, and it brings
    // the visibility of both button groups in line with the mode.
    setCompact(false);
}

// popup returns at once, so the menu lives on the heap and deletes itself when closed; the
// returned pointer is valid until then. The actions hold copies of the script and of the callback,
// so a new list arriving while the menu is open does not change what they act on.
QMenu *DesktopScriptLibrary::openRowMenu(const ScriptSummary &script, const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"desktop-script-row-menu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const QString &text, const QString &key, const std::function<void(const ScriptSummary &)> &call) {
        QAction *action = menu->addAction(text);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, [call, script] {
            if (call)
                call(script);
        });
        return action;
    };
    add(tr("Start"), u"desktop-script-row-start"_s, m_actions.start);
    add(tr("Edit"), u"desktop-script-row-edit"_s, m_actions.edit);
    QAction *remove = add(tr("Delete"), u"desktop-script-row-delete"_s, m_actions.remove);
    Q_UNUSED(remove);
    // The delete entry in the error colour.
    menu->setStyleSheet(u"QMenu::item#desktop-script-row-delete { color: #D32F2F; }"_s);
    menu->popup(globalPos);
    return menu;
}

// visualRect is in viewport coordinates, so the viewport maps the corner to the screen.
void DesktopScriptLibrary::openMenuAtButton(const QModelIndex &index)
{
    const QRect dots = ScriptRowDelegate::menuButtonRect(m_list->visualRect(index));
    openRowMenu(m_model->scripts().at(index.row()), m_list->viewport()->mapToGlobal(dots.bottomLeft()));
}

bool DesktopScriptLibrary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid()) {
            // The modifiers must be exactly Shift for F10; with Ctrl held as well, the key goes on
            // to the list.
            const bool menuKey =
                key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
            if (menuKey && !m_compact) {
                openMenuAtButton(current);
                // Returning true keeps the list view from handling the same key a second time.
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) &&
                key->modifiers() == Qt::NoModifier && m_actions.select) {
                m_actions.select(m_model->scripts().at(current.row()));
                return true;
            }
        }
    }
    // Mouse events are watched for the long press and not consumed, so clicks still reach the
    // view.
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Recorded for any button, although just the left one starts the timer, because the
            // move check measures from here.
            m_pressAt = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton)
                m_longPress->start();
            break;
        }
        case QEvent::MouseMove:
            // Small tremors do not cancel a long press. With a drag distance of 10, moving from
            // 50,20 to 56,27 adds up to 6 + 7 = 13 and stops the timer. Mouse tracking also sends
            // moves with no button down, when stopping an idle timer has no effect.
            if ((static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressAt).manhattanLength() >
                QApplication::startDragDistance())
                m_longPress->stop();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_longPress->stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The model is refilled when there is a value without an error and it differs from the rows
// already there; an equal list avoids a reset and leaves the view alone. While loading or after an
// error the old rows stay in the model behind the other page.
void DesktopScriptLibrary::setState(const AsyncValue<QList<ScriptSummary>> &state)
{
    m_state = state;
    if (const auto *scripts = state.valueOrNull(); scripts && !state.hasError() && *scripts != m_model->scripts()) {
        // The keyboard's row (where Enter, Shift+F10 and the menu key act) stays on its script.
        const QModelIndex current = m_list->currentIndex();
        // Read before setScripts, since the reset invalidates the index. The id is what can be
        // found again: with ids 7, 5, 3 and the current row on 5, a new list 9, 7, 5, 3 moves it
        // from row 1 to row 2. If the script is gone, no row is current.
        const std::optional<qint64> currentId =
            current.isValid() ? std::optional<qint64>(current.data(ScriptListModel::idRole).toLongLong())
                              : std::nullopt;
        m_model->setScripts(*scripts);
        for (int row = 0; currentId && row < scripts->size(); ++row) {
            if (scripts->at(row).id == *currentId)
                m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
        }
    }
    refresh();
}

void DesktopScriptLibrary::setSelectedId(std::optional<qint64> id)
{
    m_model->setSelectedId(id);
}

// refresh comes last because what the error page shows depends on m_compact.
void DesktopScriptLibrary::setCompact(bool compact)
{
    m_compact = compact;
    m_model->setCompact(compact);
    m_delegate->setCompact(compact);
    m_actionGroup->setVisible(!compact);
    m_search->setVisible(!compact);
    m_compactActions->setVisible(compact);
    m_data->layout()->setContentsMargins(compact ? 4 : 8, 8, compact ? 4 : 8, 8);
    m_menuButtons->setActive(!compact);
    refresh();
}

void DesktopScriptLibrary::setDark(bool dark)
{
    m_delegate->setDark(dark);
    // The dark flag is not model data, so no model signal repaints the rows; the viewport has to
    // be told.
    m_list->viewport()->update();
}

// Safe to repeat: it derives the page from m_state, m_compact and the model's rows. The error is
// tested first, so it wins over a value the state may still hold. On the narrow error page just
// the retry icon remains.
void DesktopScriptLibrary::refresh()
{
    if (m_state.hasError()) {
        m_errorText->setVisible(!m_compact);
        m_errorIcon->setVisible(!m_compact);
        m_retry->setText(m_compact ? QString() : tr("Retry"));
        m_stack->setCurrentWidget(m_error);
    } else if (!m_state.valueOrNull()) {
        m_stack->setCurrentWidget(m_loading);
    } else {
        // Counts the model's rows, so setState has to fill the model before it calls this.
        const bool empty = m_model->rowCount() == 0;
        m_list->setVisible(!empty);
        m_noMatch->setVisible(empty);
        m_stack->setCurrentWidget(m_data);
    }
    placeActionButtons();
}

// The buttons are taken out before being added again, so neither occupies two cells. From
// sideBySideMinWidth on they share row 0; below it Import goes to row 1 under New. The cast relies
// on the grid made in the constructor.
void DesktopScriptLibrary::placeActionButtons()
{
    auto *grid = static_cast<QGridLayout *>(m_actionGroup->layout());
    const bool sideBySide = m_actionGroup->width() >= sideBySideMinWidth;
    grid->removeWidget(m_new);
    grid->removeWidget(m_import);
    grid->addWidget(m_new, 0, 0);
    grid->addWidget(m_import, sideBySide ? 0 : 1, sideBySide ? 1 : 0);
}

void DesktopScriptLibrary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActionButtons();
}

void DesktopScriptLibrary::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The search icon was drawn in the old text colour, so it is made again from the new palette.
    if (event->type() == QEvent::PaletteChange && m_searchIcon)
        m_searchIcon->setIcon(materialIcon(u"search"_s, palette().color(QPalette::Text), 18));
    QWidget::changeEvent(event);
}

// Renews every text in the UI language, at construction and on a language change. The retry label
// is left to refresh, because it is blank in compact mode.
void DesktopScriptLibrary::retranslate()
{
    m_new->setText(tr("New Script"));
    m_new->setToolTip(m_new->text());
    setThemedIcon(m_new, u"add"_s, QPalette::HighlightedText, 18);
    m_import->setText(tr("Import File"));
    m_import->setToolTip(m_import->text());
    setThemedIcon(m_import, u"file_open"_s, QPalette::ButtonText, 18);
    m_newCompact->setToolTip(tr("New Script"));
    m_importCompact->setToolTip(tr("Import File"));
    m_search->setPlaceholderText(tr("Search scripts"));
    m_noMatch->setText(tr("No matching scripts"));
    m_errorText->setText(tr("Failed to load scripts"));
    // The dots buttons' names are in the UI language too.
    if (m_menuButtons)
        m_menuButtons->refresh();
    setThemedIcon(m_retry, u"refresh"_s, QPalette::ButtonText, 18);
    // Names the button in compact mode, where it has no label.
    m_retry->setToolTip(tr("Retry"));
    refresh();
}
