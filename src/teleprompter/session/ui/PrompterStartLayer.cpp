/*
 * Shows at most one start-phase widget in the prompter body and swaps it as the requested content
 * changes. show() decides whether the current widget can stay, builds its successor if not and
 * records the content in m_shown; place() then lays the widget out by that kind. The last area and
 * reading line are remembered, so the layer can place a card again on its own after it is put away
 * or gains a button. Callbacks that may run after the layer is gone test a weak reference to
 * m_alive before they touch a member.
 */
#include "teleprompter/session/ui/PrompterStartLayer.h"

#include "core/AsyncSupport.h"
#include "core/FrameScheduler.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/session/ui/PrompterStartControls.h"

#include <algorithm>

PrompterStartLayer::PrompterStartLayer(QWidget *body, std::shared_ptr<FrameScheduler> frames, Action onCancel,
                                       Action onStart)
    : m_body(body), m_frames(std::move(frames)), m_onCancel(std::move(onCancel)), m_onStart(std::move(onStart))
{
}

void PrompterStartLayer::setSetupActions(std::function<void(const QString &)> openModelFolder,
                                         std::function<QFuture<bool>()> canOpenSoundSettings, Action openSoundSettings)
{
    // The folder action is read while an error card is being built, so a card already on screen
    // does not gain it from a later call.
    m_openModelFolder = std::move(openModelFolder);
    m_canOpenSoundSettings = std::move(canOpenSoundSettings);
    m_openSoundSettings = std::move(openSoundSettings);
}

bool PrompterStartLayer::show(const PrompterStartLayerContent &requested)
{
    // A new start brings a failure's card back; until then a card put away stays away and the
    // idle layer shows the start control in its place.
    if (requested.kind != PrompterStartLayerKind::none && requested.kind != PrompterStartLayerKind::errorCard &&
        requested.kind != PrompterStartLayerKind::startControl)
        m_dismissed.reset();
    PrompterStartLayerContent content = requested;
    if (m_dismissed && content.kind == PrompterStartLayerKind::errorCard &&
        content.errorText == m_dismissed->errorText && content.problem == m_dismissed->problem)
        content = PrompterStartLayerContent{PrompterStartLayerKind::startControl};
    // Taken after the substitution above: a failure that was put away counts as startControl here,
    // so repeating it while the start control is up rebuilds nothing.
    const PrompterStartLayerKind kind = content.kind;
    if (kind == PrompterStartLayerKind::countdown && m_shown.kind == kind && m_countdown) {
        m_countdown->setRemainingSeconds(content.remainingSeconds);
        return false;
    }
    // Error cards are left out because two of them can differ in text or problem; the next check
    // compares those.
    if (kind == m_shown.kind && kind != PrompterStartLayerKind::errorCard)
        return false;
    if (kind == PrompterStartLayerKind::errorCard && m_shown.kind == kind && content.errorText == m_shown.errorText &&
        content.problem == m_shown.problem)
        return false;
    if (m_widget)
        m_widget->deleteLater();
    // deleteLater() leaves the old widget on screen until the event loop runs, so it is hidden at
    // once to keep it from showing along with its successor.
    if (m_widget)
        m_widget->hide();
    m_widget = nullptr;
    m_countdown = nullptr;
    m_shown = content;
    switch (kind) {
    case PrompterStartLayerKind::none:
        break;
    case PrompterStartLayerKind::countdown:
        m_countdown = new CountdownOverlayView(*m_frames, content.remainingSeconds, m_onCancel, m_body);
        m_widget = m_countdown;
        break;
    case PrompterStartLayerKind::preparing:
        m_widget = new StartProgressView(StartProgressKind::preparing, m_onCancel, m_body);
        break;
    case PrompterStartLayerKind::starting:
        // The empty cancel action makes isCancellable() false, so a click on this view cancels
        // nothing.
        m_widget = new StartProgressView(StartProgressKind::starting, {}, m_body);
        break;
    case PrompterStartLayerKind::errorCard: {
        auto *card = new PrompterErrorCard(content.errorText, m_onStart, content.problem, m_body);
        if (m_openModelFolder)
            card->setOpenFolderAction(m_openModelFolder);
        card->setDismissAction([this, alive = std::weak_ptr<bool>(m_alive), content] {
            if (alive.expired())
                return;
            // Recorded before show(): the same content then turns into the start control. In the
            // other order show() would find the card unchanged and return false.
            m_dismissed = content;
            // The card's own click is still on the stack: it goes when the event loop is back.
            if (show(content))
                place(m_area, m_line);
        });
        m_widget = card;
        // Must follow the assignment to m_widget, which offerSoundSettings() reads to know its
        // card.
        if (content.problem && content.problem->kind == SpeechSetupProblemKind::noAudioInputDevice)
            offerSoundSettings();
        break;
    }
    case PrompterStartLayerKind::startControl:
        m_widget = new StartModeControl(m_onStart, {}, m_body);
        break;
    }
    if (m_widget)
        m_widget->show();
    return true;
}

void PrompterStartLayer::offerSoundSettings()
{
    if (!m_canOpenSoundSettings || !m_openSoundSettings)
        return;
    QPointer<QWidget> card = m_widget;
    std::weak_ptr<bool> alive = m_alive;
    // A failed answer is ruled out before result(), which would rethrow its exception. The match
    // with m_widget also keeps the cast below valid, since only the error card branch asks.
    whenFinished(m_canOpenSoundSettings(), [this, card, alive](QFuture<bool> answer) {
        // The answer may come after the layer or its card has gone.
        if (alive.expired() || !card || card != m_widget || futureFailure(answer) || !answer.result())
            return;
        static_cast<PrompterErrorCard *>(card.data())->setSoundSettingsAction(m_openSoundSettings);
        // The added button can change the height the card needs, so it is fitted and placed again.
        place(m_area, m_line);
    });
}

void PrompterStartLayer::place(const QRect &area, const std::optional<ReadingLineSpan> &line)
{
    m_area = area;
    m_line = line;
    if (!m_widget)
        return;
    switch (m_shown.kind) {
    case PrompterStartLayerKind::countdown:
    case PrompterStartLayerKind::preparing:
    case PrompterStartLayerKind::starting:
        m_widget->setGeometry(area);
        break;
    case PrompterStartLayerKind::errorCard: {
        auto *card = static_cast<PrompterErrorCard *>(m_widget.data());
        // Keeps 32 px of the width free up to the cap: an area 400 wide gives 368, one 500 wide
        // gives 380. fitToWidth() has to run before the card's height or size is read.
        const int width = std::min(PrompterErrorCard::maxWidth, area.width() - 32);
        card->fitToWidth(width);
        if (!line) {
            card->move((area.width() - width) / 2, (area.height() - card->height()) / 2);
            break;
        }
        const QRect reading(area.left(), line->readingTop, area.width(), line->readingBottom - line->readingTop);
        const QRect betweenBars(area.left(), line->barsTop, area.width(), line->barsBottom - line->barsTop);
        const QRect placed =
            placeClearOfReadingLine({reading, betweenBars}, card->size(), line->lineTop, line->lineBottom, 12);
        card->setGeometry(placed);
        // Never under the bars nor over the line being read (a window docked as a strip has room
        // for neither): then the status chip alone names the problem until there is room.
        const bool fits =
            betweenBars.contains(placed) && (placed.bottom() < line->lineTop || placed.top() > line->lineBottom);
        // With the line at 240 to 280 and ample room between the bars, a 120 px card at top 100
        // ends at row 219 and shows; at top 150 it ends at 269 and is hidden. It is not deleted,
        // so a later call with a line and enough room shows it again.
        card->setVisible(fits);
        break;
    }
    default: {
        // Only the start control gets here: for none m_widget is null and the method has already
        // returned.
        const QSize size = m_widget->sizeHint();
        m_widget->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(),
                              size.height());
        break;
    }
    }
}

void PrompterStartLayer::raise()
{
    if (m_widget)
        m_widget->raise();
}
