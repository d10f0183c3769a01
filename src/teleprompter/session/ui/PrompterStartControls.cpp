/*
 * Provides the panels laid over the script around a start: the choice of start mode, a progress
 * scrim and an error card. They decide nothing themselves: they hold callbacks from their owner
 * and run them on a click. The panels accept mouse presses and releases on their free areas, so
 * these do not reach the widget below. The error card settles its form in the constructor, from
 * whether a setup problem was given; actions set later only show or hide buttons that already
 * exist.
 */
#include "teleprompter/session/ui/PrompterStartControls.h"

#include "core/ui/CircularProgressIndicator.h"
#include "core/ui/ElidedText.h"
#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// Labels draw with WindowText and text editors with Text, so both are set and the helper works for
// either.
void setControlTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A folder path shown whole: read-only, selectable, wrapped anywhere (a path has no spaces to
// wrap at), as tall as its lines at the width it is given.
class FolderPathView : public QTextEdit
{
public:
    FolderPathView(const QString &path, QWidget *parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // No scroll bars are needed because the height follows the text; one that appeared would
        // also narrow the text and change its wrapping.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Not the app's text-field look (padding, border): a plain dark strip.
        setStyleSheet(QStringLiteral("QTextEdit, QTextEdit:focus { color: rgba(255,255,255,215); background: "
                                     "rgba(0,0,0,60); border: none; border-radius: 4px; padding: 0px; }"));
        document()->setDocumentMargin(4);
        QFont mono = font();
        mono.setPixelSize(12);
        mono.setStyleHint(QFont::Monospace);
        mono.setFamilies({QStringLiteral("monospace")});
        setFont(mono);
        setPlainText(path);
        setToolTip(path);
        // The width is ignored so that a long path cannot widen the card, and the height is fixed
        // to the hint, which follows from the width.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Lays out a copy of the document, because setting a trial width on the shown one would
    // disturb what is on screen. The font and the wrap mode are set again on the copy so that its
    // lines break as in the view.
    int heightForWidth(int width) const override
    {
        std::unique_ptr<QTextDocument> measure(document()->clone());
        measure->setDefaultFont(font());
        QTextOption option = measure->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        measure->setDefaultTextOption(option);
        // The lower bound matters because QTextDocument takes a negative width as no limit, which
        // would measure the path as one long line.
        measure->setTextWidth(std::max(1, width - 2 * frameWidth()));
        // Rounded up, since a fraction of a pixel lost here would cut the last line.
        return int(std::ceil(measure->size().height())) + 2 * frameWidth();
    }
    // Before the first layout there may be no width yet, and 120 pixels stand in for it. Once the
    // real width is known, resizeEvent asks for the hint again.
    QSize sizeHint() const override { return QSize(120, heightForWidth(width() > 0 ? width() : 120)); }
    QSize minimumSizeHint() const override { return QSize(40, heightForWidth(width() > 0 ? width() : 120)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        // Only the width changes the wrapping. Ignoring changes of height avoids a new layout
        // request for the very height this view asked for.
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }
};
} // namespace

// ---- start-mode control ---------------------------------------------------------------------

StartModeTile::StartModeTile(const QString &objectName, const QString &icon, const QString &label,
                             std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_action(std::move(action))
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_button = new PrompterIconButton(objectName + QStringLiteral("-button"), this);
    m_button->setMetrics(80, 36);
    m_button->setIconName(icon);
    m_button->setTonal(true);
    m_button->setLabel(label);
    // The button and the tile both hold the action: the button runs it for clicks on itself, the
    // tile for clicks on the words below.
    m_button->setAction(m_action);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setFixedWidth(120);
    QFont font = m_label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    m_label->setFont(font);
    setControlTextColor(m_label, Qt::white);
    // At most two lines of 120 pixels are shown; a longer label is cut and can be read whole in
    // the tooltip.
    m_label->setText(elideToLines(label, font, 120, 2));
    m_label->setToolTip(label);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addWidget(m_label, 0, Qt::AlignHCenter);
}

// Read from the button because the text in m_label may have been cut. This relies on the button's
// setLabel putting the full label into its tooltip.
QString StartModeTile::label() const
{
    return m_button->toolTip();
}

void StartModeTile::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The tile is wider than its button in places, and a click beside the button or in the gap is
    // swallowed without effect. The action is copied first, so it outlives the tile if running it
    // removes the tile.
    if (m_label->geometry().contains(event->position().toPoint()))
        if (const auto action = m_action)
            action();
}

StartModeControl::StartModeControl(std::function<void()> onVoiceFollow, std::function<void()> onRecord, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("prompter-start-mode"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(32);
    // Equal stretches at both ends keep the tiles in the middle, whether there is one or two.
    row->addStretch(1);
    // Without a record callback that tile is left out altogether and voice follow stands alone.
    // The test has to come before the callback is moved into the tile.
    if (onRecord) {
        m_tiles << new StartModeTile(QStringLiteral("prompter-start-record"), QStringLiteral("videocam"),
                                     QCoreApplication::translate("PrompterStartControls", "Record Video"),
                                     std::move(onRecord), this);
        row->addWidget(m_tiles.last());
    }
    m_tiles << new StartModeTile(QStringLiteral("prompter-start-voice-follow"), QStringLiteral("mic"),
                                 QCoreApplication::translate("PrompterStartControls", "Voice Follow"),
                                 std::move(onVoiceFollow), this);
    row->addWidget(m_tiles.last());
    row->addStretch(1);
}

void StartModeControl::paintEvent(QPaintEvent *)
{
    // A dark backdrop keeps the labels readable over the script, even over its brightest line.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 224));
    painter.drawRoundedRect(QRectF(rect()), 24, 24);
}

// Clicks between the tiles end here, so missing a tile does not act on the script behind the
// control.
void StartModeControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void StartModeControl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// ---- start progress -------------------------------------------------------------------------

StartProgressView::StartProgressView(StartProgressKind kind, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_onCancel(kind == StartProgressKind::preparing ? std::move(onCancel) : nullptr)
{
    setObjectName(QStringLiteral("prompter-start-progress"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *indicator = new CircularProgressIndicator(this);
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // phaseText reads m_kind, which the initialiser list has already set.
    m_text = new QLabel(phaseText(), this);
    QFont font = m_text->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    m_text->setFont(font);
    setControlTextColor(m_text, QColor(255, 255, 255, 217));
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    // The constructor keeps the callback only for the preparing kind, so in another phase, or with
    // an empty callback, there is no Cancel line and no hand cursor. Cancel is a plain label: a
    // click on it passes up to this widget, whose release handler cancels for its whole area.
    if (m_onCancel) {
        setCursor(Qt::PointingHandCursor);
        column->addSpacing(20);
        m_cancel = new QLabel(QCoreApplication::translate("TeleprompterScreen", "Cancel"), this);
        QFont cancel = m_cancel->font();
        cancel.setPixelSize(13);
        cancel.setUnderline(true);
        m_cancel->setFont(cancel);
        setControlTextColor(m_cancel, QColor(255, 255, 255, 128));
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString StartProgressView::phaseText() const
{
    return m_kind == StartProgressKind::preparing
               ? QCoreApplication::translate("PrompterStartControls", "Getting ready…")
               : QCoreApplication::translate("PrompterStartControls", "Starting…");
}

void StartProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
}

void StartProgressView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void StartProgressView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Without a callback the click is just swallowed. Otherwise a release inside the view cancels,
    // through a copy of the callback that stays valid if the view is deleted during the call.
    if (m_onCancel && rect().contains(event->position().toPoint()))
        if (const auto cancel = m_onCancel)
            cancel();
}

// ---- error card -----------------------------------------------------------------------------

PrompterErrorCard::PrompterErrorCard(const QString &message, std::function<void()> onRetry,
                                     std::optional<SpeechSetupProblem> problem, QWidget *parent)
    : QWidget(parent), m_message(message)
{
    setObjectName(QStringLiteral("prompter-error-card"));
    setMaximumWidth(maxWidth);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        materialIconPixmap(QStringLiteral("error_outline"), QColor(255, 138, 128), 24, devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("prompter-error-message"));
    m_text->setWordWrap(false);
    // The label accepts whatever width it is given, so a long message cannot stretch the card.
    // Wrapping is off for a plain message because elide() fits the text to that width.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = m_text->font();
    font.setPixelSize(14);
    m_text->setFont(font);
    setControlTextColor(m_text, Qt::white);
    column->addWidget(m_text);
    // A setup problem replaces the message passed in. Of the two texts, the one about the audio
    // device is used for any kind other than a missing model.
    if (problem) {
        // Our own words on what to do: shown whole, wrapped.
        m_wholeMessage = true;
        m_text->setWordWrap(true);
        m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_message = problem->kind == SpeechSetupProblemKind::speechModelMissing
                        ? QCoreApplication::translate("PrompterStartControls",
                                                      "Speech model not installed. Put model.int8.onnx and "
                                                      "tokens.txt into this folder, then press Retry:")
                        : QCoreApplication::translate("PrompterStartControls",
                                                      "No audio input device available. Connect or enable a "
                                                      "microphone, then press Retry.");
    }
    if (problem && problem->kind == SpeechSetupProblemKind::speechModelMissing) {
        m_folder = new FolderPathView(problem->modelFolder, this);
        m_folder->setObjectName(QStringLiteral("prompter-error-folder"));
        column->addWidget(m_folder);
    }
    // The row exists only for a setup problem, and addActionButton needs it, so it is made before
    // the first button. The stretch is its first item and separates the helper buttons on the left
    // from Retry on the right.
    if (problem) {
        m_actions = new QWidget(this);
        auto *actions = new QHBoxLayout(m_actions);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(8);
        actions->addStretch(1);
        column->addWidget(m_actions);
    }
    if (m_folder) {
        m_copyFolder =
            addActionButton("prompter-error-copy-folder", QCoreApplication::translate("PrompterStartControls", "Copy"));
        // A copy for the handlers below, because the problem is a parameter and is gone when they
        // run.
        const QString folder = problem->modelFolder;
        QObject::connect(m_copyFolder, &QPushButton::clicked, this,
                         [folder] { QGuiApplication::clipboard()->setText(folder); });
        m_openFolder = addActionButton("prompter-error-open-folder",
                                       QCoreApplication::translate("PrompterStartControls", "Open folder"));
        QObject::connect(m_openFolder, &QPushButton::clicked, this, [this, folder] {
            // The action is looked up at the click and not captured, so it may be set or replaced
            // after construction.
            if (const auto open = m_onOpenFolder)
                open(folder);
        });
        // Stays hidden until setOpenFolderAction supplies something to run; Copy needs no outside
        // help and is shown from the start.
        m_openFolder->hide();
    }
    if (problem && problem->kind == SpeechSetupProblemKind::noAudioInputDevice) {
        m_soundSettings = addActionButton("prompter-error-sound-settings",
                                          QCoreApplication::translate("PrompterStartControls", "Sound settings"));
        QObject::connect(m_soundSettings, &QPushButton::clicked, this, [this] {
            if (const auto open = m_onSoundSettings)
                open();
        });
        // Hidden until setSoundSettingsAction supplies an action.
        m_soundSettings->hide();
    }
    row->addLayout(column, 1);
    m_retry =
        new QPushButton(QCoreApplication::translate("PrompterStartControls", "Retry"), problem ? m_actions : this);
    m_retry->setObjectName(QStringLiteral("prompter-error-retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setFlat(true);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: #FF8A80; font-weight: 600; padding: 6px 10px;"
                                          " border: none; border-radius: 6px; }"
                                          "QPushButton:hover { background: rgba(255,255,255,20); }"));
    m_retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The callback belongs to this handler and cannot be changed later, unlike the actions with
    // setters. An empty one makes Retry do nothing.
    QObject::connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    // A setup problem's card has a row of actions: Retry ends it, so the words and the folder
    // take the card's width.
    if (problem)
        m_actions->layout()->addWidget(m_retry);
    else
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_dismiss = new QToolButton(this);
    m_dismiss->setObjectName(QStringLiteral("prompter-error-dismiss"));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    m_dismiss->setAutoRaise(true);
    m_dismiss->setFixedSize(28, 28);
    m_dismiss->setIcon(
        QIcon(materialIconPixmap(QStringLiteral("close"), QColor(255, 255, 255, 200), 18, devicePixelRatioF())));
    m_dismiss->setIconSize(QSize(18, 18));
    m_dismiss->setToolTip(QCoreApplication::translate("PrompterStartControls", "Dismiss"));
    m_dismiss->setAccessibleName(m_dismiss->toolTip());
    m_dismiss->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 14px; background: transparent; }"
                       "QToolButton:hover { background: rgba(255,255,255,20); }"));
    QObject::connect(m_dismiss, &QToolButton::clicked, this, [this] {
        if (const auto dismiss = m_onDismiss)
            dismiss();
    });
    // A card can be dismissed only if its owner handles it, so the button appears with
    // setDismissAction.
    m_dismiss->hide();
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    // Gives the label a first text before any layout; resizeEvent fits it again once the real
    // width is known.
    elide();
}

// An empty action hides the button again.
void PrompterErrorCard::setDismissAction(std::function<void()> action)
{
    m_onDismiss = std::move(action);
    m_dismiss->setVisible(bool(m_onDismiss));
}

// Must be called after m_actions is made and before Retry is added, because the place is counted
// from the end of the row.
QPushButton *PrompterErrorCard::addActionButton(const char *key, const QString &text)
{
    auto *button = new QPushButton(text, m_actions);
    button->setObjectName(QString::fromLatin1(key));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; padding: 4px 10px; border: 1px solid "
                                         "rgba(255,255,255,60); border-radius: 6px; background: transparent; }"
                                         "QPushButton:hover { background: rgba(255,255,255,20); }"));
    // Inserts just before the last item, which is the stretch at this stage. Copy goes in at index
    // 0, Open folder at index 1, and Retry is appended later, giving Copy, Open folder, stretch,
    // Retry.
    static_cast<QHBoxLayout *>(m_actions->layout())->insertWidget(m_actions->layout()->count() - 1, button);
    return button;
}

// The action is stored on any card, but the button exists only when the speech model is missing;
// on other cards this has no visible effect.
void PrompterErrorCard::setOpenFolderAction(std::function<void(const QString &)> action)
{
    m_onOpenFolder = std::move(action);
    if (m_openFolder)
        m_openFolder->setVisible(bool(m_onOpenFolder));
}

// Works like setOpenFolderAction, for the button that only a missing audio input device brings.
void PrompterErrorCard::setSoundSettingsAction(std::function<void()> action)
{
    m_onSoundSettings = std::move(action);
    if (m_soundSettings)
        m_soundSettings->setVisible(bool(m_onSoundSettings));
}

void PrompterErrorCard::fitToWidth(int width)
{
    // As tall as the words, the folder and the actions are at this width. Fixed, so that a card
    // shown as a window of its own keeps it too: the layout would give a window the height the
    // card needs at its narrowest, and hand the rest to the folder.
    setFixedSize(width, layout()->totalHeightForWidth(width));
    elide();
}

// The text as displayed, possibly cut, and not the full message held in m_message.
QString PrompterErrorCard::shownMessage() const
{
    return m_text->text();
}

// Starts from m_message each time and not from the text on show, so words cut at a narrow width
// come back when the card grows.
void PrompterErrorCard::elide()
{
    if (m_wholeMessage) {
        m_text->setText(m_message);
        return;
    }
    // Before the layout has run the label may have next to no width; the floor of 40 pixels keeps
    // the cutting workable until then.
    const int width = std::max(40, m_text->width());
    m_text->setText(elideToLines(m_message, m_text->font(), width, maxLines));
}

void PrompterErrorCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Setting the text again cannot start a loop of resizes over the width, because the label's
    // width does not depend on its text.
    elide();
}

void PrompterErrorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    painter.setBrush(QColor(38, 38, 40, 240));
    // A pen one pixel wide is centred on its path. Moving the edge in by half a pixel keeps the
    // border inside the widget and on whole pixels, so it is neither cut off nor smeared over two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Clicks on the card beside its buttons stop here and do not reach the prompter behind it.
void PrompterErrorCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PrompterErrorCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
