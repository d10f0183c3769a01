/*
 * Turns the state of the script list into one visible page of a stack and, when there is a script
 * to show, fills the card with it. The area picks the list entry, reads its full text through the
 * load callback and hands the result to the card, which keeps its own copy. Clicks travel the
 * other way: the card calls plain callbacks, and the area adds the shown script before calling its
 * owner. Texts that depend on the UI language are set in retranslate, so a language change can
 * renew them without a new script.
 */
#include "library/ui/DesktopScriptDetailCard.h"

#include "core/AppLocalizations.h"
#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/ElidedText.h"
#include "core/ui/MaterialIcons.h"
#include "library/ScriptStats.h"
#include "library/ui/ScriptStatsRow.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

using namespace Qt::StringLiterals;

// The time is converted to local time before the date is taken, so the day can differ from the
// stored one: 23:30 UTC on March 4 shows as March 5 in UTC+8. Languages other than Chinese and
// Japanese get the English form, month names included.
QString formatCardDate(const QDateTime &when, const QLocale &locale)
{
    const QDate date = when.toLocalTime().date();
    switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
        return u"%1年%2月%3日"_s.arg(date.year()).arg(date.month()).arg(date.day());
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"MMM d, yyyy"_s);
    }
}

// A trailing line feed opens one more line: "a\nb\n" holds two feeds and gives 3. A "\r\n" pair
// counts once, through its "\n".
int cardLineCount(const QString &content)
{
    return content.isEmpty() ? 0 : int(content.count(u'\n')) + 1;
}

namespace {
// The script's text: the box takes the card's width, the lines stay within the reading width
// (the space beyond it is margin inside the box, with the scroll bar at the box's edge).
class ReadingTextView : public QPlainTextEdit
{
public:
    ReadingTextView(int readingWidth, QWidget *parent) : QPlainTextEdit(parent), m_readingWidth(readingWidth) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // With a reading width of 820, a box 1000 wide gets a right margin of 180, and one 700
        // wide gets 0, since qMax keeps the margin from going negative.
        setViewportMargins(0, 0, qMax(0, width() - m_readingWidth), 0);
        QPlainTextEdit::resizeEvent(event);
    }

private:
    int m_readingWidth;
};

// The button is made without a label; retranslate supplies it. The key becomes the object name.
QPushButton *cardButton(const QString &key, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    setThemedIcon(button, icon, QPalette::ButtonText, 18);
    return button;
}
} // namespace

DesktopScriptDetailCard::DesktopScriptDetailCard(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"desktop-script-detail-card"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(16);
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *titleBlock = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(u"desktop-script-detail-title"_s);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // The label's own Resize event triggers the eliding in eventFilter. Its width depends on the
    // header's direction and the buttons beside it, not just on the width of the card.
    m_title->installEventFilter(this);
    m_date = new QLabel(this);
    m_date->setObjectName(u"desktop-script-detail-date"_s);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_date);
    m_header->addLayout(titleBlock, 1);
    auto *buttonBox = new QWidget(this);
    buttonBox->setObjectName(u"desktop-script-preview-actions"_s);
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight, buttonBox);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_start = cardButton(u"desktop-script-start"_s, u"play_arrow"_s, buttonBox);
    m_start->setDefault(true);
    m_start->setProperty("accent", true); // filled in the theme's accent colour
    // Replaces the ButtonText icon that cardButton set, because this button is filled with the
    // accent colour and its icon has to stand out on that.
    setThemedIcon(m_start, u"play_arrow"_s, QPalette::HighlightedText, 18);
    m_edit = cardButton(u"desktop-script-edit"_s, u"edit"_s, buttonBox);
    m_export = cardButton(u"desktop-script-export"_s, u"ios_share"_s, buttonBox);
    m_delete = cardButton(u"desktop-script-delete"_s, u"delete"_s, buttonBox);
    m_delete->setFlat(true);
    // The same red is written here for the icon and in the style sheet for the label, so the two
    // have to change together.
    m_delete->setIcon(materialIcon(u"delete"_s, QColor(0xD3, 0x2F, 0x2F), 18));
    m_delete->setStyleSheet(u"color: #D32F2F;"_s);
    for (QPushButton *button : {m_start, m_edit, m_export, m_delete})
        m_buttons->addWidget(button);
    m_header->addWidget(buttonBox, 0, Qt::AlignTop);
    layout->addLayout(m_header);
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_actions.start)
            m_actions.start();
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_actions.edit)
            m_actions.edit();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    // The callback gets the button's rectangle in global screen coordinates, or nothing while the
    // button is not visible and so has no place on screen.
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (!m_actions.exportScript)
            return;
        m_actions.exportScript(m_export->isVisible()
                                   ? std::optional<QRect>(QRect(m_export->mapToGlobal(QPoint()), m_export->size()))
                                   : std::nullopt);
    });

    m_stats = new ScriptStatsRow(this);
    layout->addWidget(m_stats);
    m_description = new QLabel(this);
    m_description->setObjectName(u"desktop-script-detail-description"_s);
    m_description->setWordWrap(true);
    // The same limit as the reading width of the text below, so both columns end at the same place
    // on a wide card.
    m_description->setMaximumWidth(contentMaxWidth);
    layout->addWidget(m_description);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    m_content = new ReadingTextView(contentMaxWidth, this);
    m_content->setObjectName(u"desktop-script-preview-content"_s);
    m_content->setReadOnly(true);
    // Has to come after setReadOnly, which sets interaction flags of its own; in the other order,
    // selecting by keyboard would be lost.
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(m_content, 1);
    // Needs the buttons to exist already. Without a script it sets their labels and leaves the
    // statistics alone.
    retranslate();
}

void DesktopScriptDetailCard::setScript(const OraScript &script)
{
    // The same text again (the shown script becomes the selected one on Start) keeps its laid-out
    // document and where it was scrolled: laying out a long script again costs tens of ms.
    const bool sameText = m_script && m_script->id == script.id && m_script->content == script.content;
    // Stored after the comparison, which needs the previous script, and before showTitle and
    // retranslate, which read m_script and not the parameter.
    m_script = script;
    showTitle();
    m_date->setText(formatCardDate(script.updatedAt, appLocalizationsOf(this).locale()));
    m_description->setText(script.description);
    m_description->setVisible(!script.description.isEmpty());
    if (!sameText) {
        // Line height 1.6: the text goes in with the block format, so every block it makes has
        // it (one pass, instead of formatting a megabyte of blocks after the fact).
        m_content->clear();
        QTextCursor cursor(m_content->document());
        QTextBlockFormat format;
        format.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
        cursor.setBlockFormat(format);
        cursor.insertText(script.content);
        // Brings the view's cursor, and the scroll position with it, to the top of the new text.
        m_content->moveCursor(QTextCursor::Start);
    }
    retranslate();
}

// Runs from the constructor, from setScript and on a language change. The button labels come
// before the check because they are needed without a script too. The Characters figure is the
// stored wordCount, while lines and reading time are worked out from the content on each call.
void DesktopScriptDetailCard::retranslate()
{
    m_start->setText(tr("Start"));
    m_edit->setText(tr("Edit"));
    m_export->setText(tr("Export"));
    m_delete->setText(tr("Delete"));
    if (!m_script)
        return;
    m_stats->setItems({
        {tr("Characters"), QString::number(m_script->wordCount), std::nullopt},
        {tr("Lines"), QString::number(cardLineCount(m_script->content)), std::nullopt},
        {tr("Est. Time"),
         formatCardReadingTime(estimateReadingTime(m_script->content), appLocalizationsOf(this).language()),
         std::nullopt},
    });
}

// Header and buttons turn together at the threshold: at 640 the buttons form a row beside the
// title, at 639 a column below it. isWide reports the result of the last resize.
void DesktopScriptDetailCard::applyLayout()
{
    const bool wide = width() >= wideMinWidth;
    m_wide = wide;
    m_header->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_buttons->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DesktopScriptDetailCard::showTitle()
{
    if (!m_script)
        return;
    // At most four lines, the last one cut with an ellipsis.
    const int width = m_title->width() > 0 ? m_title->contentsRect().width() : 0;
    // Cuts from the script's title and not from the text now in the label, so words that were cut
    // come back when the card widens.
    m_title->setText(elideToLines(m_script->title, m_title->font(), width, titleMaxLines));
    // Breaking the title into lines can swap spaces for line feeds, so both are ignored when
    // checking whether something was cut. "Spring talk" shown as "Spring\ntalk" compares equal and
    // gets no tooltip; once an ellipsis replaces letters the two differ, and the tooltip holds the
    // full title.
    const auto bare = [](QString text) { return text.remove(u' ').remove(u'\n'); };
    m_title->setToolTip(bare(m_title->text()) == bare(m_script->title) ? QString() : m_script->title);
}

void DesktopScriptDetailCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// The event is observed and passed on, so the label still handles its own resize.
bool DesktopScriptDetailCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        showTitle();
    return QWidget::eventFilter(watched, event);
}

// The date is set here because retranslate does not touch it. Title, description and content are
// the user's own text and stay as they are.
void DesktopScriptDetailCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (m_script)
            m_date->setText(formatCardDate(m_script->updatedAt, appLocalizationsOf(this).locale()));
    }
    QWidget::changeEvent(event);
}

namespace {
// The size is scaled from the label's inherited font, so the title keeps its proportion to the
// text around it.
QLabel *centredTitle(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
QLabel *bigIcon(const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialIconPixmap(name, color, 56));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

// The buttons keep copies of the callbacks, and either callback may be empty, in which case its
// click does nothing. The recovery row starts from whatever the offer returns at the end of
// construction, and refreshRecovery asks again later.
ScriptLoadErrorView::ScriptLoadErrorView(std::function<void()> retry, std::function<void()> import,
                                         RecoveryOffer recovery, QWidget *parent)
    : QWidget(parent), m_recoveryOffer(std::move(recovery))
{
    setObjectName(u"desktop-script-load-error"_s);
    setMaximumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(bigIcon(u"error_outline"_s, QColor(0xD3, 0x2F, 0x2F), this));
    auto *title = centredTitle(this);
    title->setText(tr("Failed to load scripts"));
    layout->addWidget(title);
    auto *message =
        new QLabel(tr("Couldn't read your scripts. Try again, or restart the app if the problem persists."), this);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto *row = new QHBoxLayout;
    auto *retryButton =
        new QPushButton(materialIcon(u"refresh"_s, palette().color(QPalette::ButtonText), 18), tr("Retry"), this);
    retryButton->setObjectName(u"desktop-script-load-retry"_s);
    retryButton->setDefault(true);
    auto *importButton = new QPushButton(tr("Import File"), this);
    importButton->setObjectName(u"desktop-script-load-import"_s);
    connect(retryButton, &QPushButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    connect(importButton, &QPushButton::clicked, this, [import] {
        if (import)
            import();
    });
    row->addStretch();
    row->addWidget(retryButton);
    row->addWidget(importButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(16);
    m_recoveryText = new QLabel(this);
    m_recoveryText->setObjectName(u"desktop-script-load-recovery-text"_s);
    m_recoveryText->setWordWrap(true);
    m_recoveryText->setAlignment(Qt::AlignCenter);
    // The text can be an exception's message, so characters that look like markup have to appear
    // literally.
    m_recoveryText->setTextFormat(Qt::PlainText);
    m_recoveryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_recoveryText->setProperty("secondary", true);
    layout->addWidget(m_recoveryText);
    m_recoveryButton = new QPushButton(this);
    m_recoveryButton->setObjectName(u"desktop-script-load-recovery"_s);
    layout->addWidget(m_recoveryButton, 0, Qt::AlignHCenter);
    connect(m_recoveryButton, &QPushButton::clicked, this, [this] {
        if (!m_recovery)
            return;
        // Doing it rebuilds the list, and this view's offer with it: it runs from a copy.
        const DamagedLibraryRecovery recovery = *m_recovery;
        // perform can lead to this view being destroyed. The guarded pointer lets the failure
        // branch find that out before it touches the label.
        QPointer<ScriptLoadErrorView> self(this);
        try {
            recovery.perform();
        } catch (const std::exception &error) {
            // Not done: say why; both ways stay open.
            if (self)
                m_recoveryText->setText(QString::fromUtf8(error.what()));
        }
    });
    layout->addStretch();
    refreshRecovery();
}

// The offer is asked anew on each call, since what can be recovered may have changed since the
// last failure. Text and button show or hide together. The explanation is written again as well,
// which replaces an error message left by a failed attempt.
void ScriptLoadErrorView::refreshRecovery()
{
    m_recovery = m_recoveryOffer ? m_recoveryOffer() : std::nullopt;
    m_recoveryText->setVisible(m_recovery.has_value());
    m_recoveryButton->setVisible(m_recovery.has_value());
    if (m_recovery) {
        m_recoveryText->setText(m_recovery->explanation);
        m_recoveryButton->setText(m_recovery->actionText);
    }
}

// Holds no state: it turns the two clicks into callbacks, which are copied into the connections
// and may be empty.
EmptyLibraryView::EmptyLibraryView(std::function<void()> create, std::function<void()> import, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"desktop-script-empty"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(bigIcon(u"description"_s, palette().color(QPalette::Text), this));
    auto *title = centredTitle(this);
    title->setText(tr("No Scripts Yet"));
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    auto *createButton = new QPushButton(tr("Create First Script"), this);
    createButton->setObjectName(u"desktop-script-empty-create"_s);
    createButton->setProperty("accent", true);
    auto *importButton = new QPushButton(tr("Import File"), this);
    importButton->setObjectName(u"desktop-script-empty-import"_s);
    connect(createButton, &QPushButton::clicked, this, [create] {
        if (create)
            create();
    });
    connect(importButton, &QPushButton::clicked, this, [import] {
        if (import)
            import();
    });
    row->addStretch();
    row->addWidget(createButton);
    row->addWidget(importButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

// The order in which pages are added matters, because setState reaches the error page by its
// index. m_actions is filled before the body runs, so the error and empty views can take their
// callbacks from it.
DesktopScriptArea::DesktopScriptArea(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"desktop-script-detail-surface"_s);
    m_stack = new QStackedLayout(this);
    m_loading = new QWidget(this);
    (new QVBoxLayout(m_loading))->addWidget(new CircularProgressIndicator(m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    auto *errorBox = new QWidget(this);
    // The view is at most 440 wide, so it sits in a box that fills the page and whose layout
    // centres it. The box is the page in the stack, not m_error itself.
    m_error = new ScriptLoadErrorView(m_actions.retry, m_actions.import, m_actions.damageRecovery, errorBox);
    (new QHBoxLayout(errorBox))->addWidget(m_error);
    m_stack->addWidget(errorBox);
    m_empty = new EmptyLibraryView(m_actions.create, m_actions.import, this);
    m_stack->addWidget(m_empty);
    m_cardBox = new QWidget(this);
    m_cardBox->setObjectName(u"desktop-script-preview"_s);
    // m_card is still null when this lambda is made; it is read at click time. The script is
    // returned by value, so a callback that makes the card show another script does not change the
    // one it was given.
    auto shown = [this] { return m_card->script().value_or(OraScript()); };
    // The callbacks are matched to the fields of Actions by position: start, edit, remove,
    // exportScript. The first three have the same type, so swapping them would still compile.
    m_card = new DesktopScriptDetailCard({[this, shown] {
                                              if (m_actions.start)
                                                  m_actions.start(shown());
                                          },
                                          [this, shown] {
                                              if (m_actions.edit)
                                                  m_actions.edit(shown());
                                          },
                                          [this, shown] {
                                              if (m_actions.remove)
                                                  m_actions.remove(shown());
                                          },
                                          [this, shown](std::optional<QRect> rect) {
                                              if (m_actions.exportScript)
                                                  m_actions.exportScript(shown(), rect);
                                          }},
                                         m_cardBox);
    auto *cardLayout = new QVBoxLayout(m_cardBox);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_card);
    m_stack->addWidget(m_cardBox);
}

// The error is checked before the value, so a state that carries both shows the error page. No
// error and no value means the list is still loading.
void DesktopScriptArea::setState(const AsyncValue<QList<ScriptSummary>> &state, std::optional<qint64> selectedId)
{
    const auto *scripts = state.valueOrNull();
    if (state.hasError()) {
        // Asked each time the error page comes up, before it is raised, so the offer fits the
        // present failure.
        m_error->refreshRecovery();
        m_stack->setCurrentIndex(1);
        return;
    }
    if (!scripts) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (scripts->isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The selected script, else the newest one (shown, not selected).
    qint64 id = scripts->first().id;
    // A selected id that is not in the list leaves the first entry in place. With ids 7, 5 and 3,
    // selecting 5 shows 5, while selecting 9 or nothing shows 7.
    for (const ScriptSummary &summary : *scripts)
        if (selectedId && summary.id == *selectedId)
            id = summary.id;
    // The id was taken from this list, so the search finds its entry and the pointer is never
    // null.
    const auto *shownSummary = &scripts->first();
    for (const ScriptSummary &summary : *scripts)
        if (summary.id == id)
            shownSummary = &summary;
    // An entry that compares unequal, for instance after an edit changed it, falls through to a
    // new read even when the id is the same.
    if (m_cardSummary && *m_cardSummary == *shownSummary && m_card->script()) {
        // Selecting the shown script (Start does) changes nothing on the card.
        m_stack->setCurrentWidget(m_cardBox);
        return;
    }
    const std::optional<OraScript> full = m_actions.load ? m_actions.load(id) : std::nullopt;
    // Only a card with the full text counts as shown: a failed read is tried again next time.
    m_cardSummary = full ? std::optional<ScriptSummary>(*shownSummary) : std::nullopt;
    if (full) {
        m_card->setScript(*full);
    } else {
        // The card shows what the list entry holds, with the preview as its content. When a later
        // read succeeds and its content differs from the preview, setScript lays the text out
        // afresh.
        OraScript fallback;
        fallback.id = shownSummary->id;
        fallback.title = shownSummary->title;
        fallback.description = shownSummary->description;
        fallback.content = shownSummary->contentPreview;
        fallback.updatedAt = shownSummary->updatedAt;
        fallback.createdAt = shownSummary->createdAt;
        fallback.wordCount = shownSummary->wordCount;
        m_card->setScript(fallback);
    }
    m_stack->setCurrentWidget(m_cardBox);
}
