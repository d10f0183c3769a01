/*
 * Lays out and updates the camera control bar: a record group on the left, a prompter group on the
 * right and an optional caption above the box. The stored config is the source for the buttons,
 * and apply carries it over in full, whether it was called for a new config, a new width or a new
 * language. It works in a fixed order: scale from the width, then the state of each button, then
 * the sizes, then the positions. The buttons keep their own copies of the actions, so a changed
 * config has no effect until apply runs.
 */
#include "recording/ui/CameraControlBar.h"

#include "recording/RecordingBarScale.h"
#include "recording/ui/CameraBarButton.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

constexpr int boxVerticalPadding = 8;
const QColor recordRed(0xFF, 0x3B, 0x30);

} // namespace

CameraControlBar::CameraControlBar(QWidget *parent) : QWidget(parent)
{
    // The children belong to this widget, which deletes them. Names, icons and sizes that do not
    // depend on the config are set once here; apply sets the rest.
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 12px;"));
    m_record = new CameraBarButton(this);
    m_record->setObjectName(QStringLiteral("camera-bar-record"));
    m_record->setPrimary(true);
    m_switchCamera = new CameraBarButton(this);
    m_switchCamera->setObjectName(QStringLiteral("camera-bar-switch-camera"));
    m_switchCamera->setIconName(QStringLiteral("cameraswitch"));
    m_startPause = new CameraBarButton(this);
    m_startPause->setObjectName(QStringLiteral("camera-bar-start-pause"));
    m_startPause->setPrimary(true);
    m_rewind = new CameraBarButton(this);
    m_rewind->setObjectName(QStringLiteral("camera-bar-rewind"));
    m_rewind->setExplicitSize(rewindSize);
    m_rewind->setIconName(QStringLiteral("replay"));
    m_rewind->setCaption(QStringLiteral("15s"));
    m_stop = new CameraBarButton(this);
    m_stop->setObjectName(QStringLiteral("camera-bar-stop"));
    m_stop->setIconName(QStringLiteral("stop"));
    apply();
}

void CameraControlBar::setConfig(CameraControlBarConfig config)
{
    m_config = std::move(config);
    apply();
}

bool CameraControlBar::largeRecordingTexts() const
{
    const QScreen *shown = screen();
    if (!shown)
        return false;
    const QSize size = shown->size();
    // The shorter side decides, so turning the screen changes nothing: 1280 x 720 gives large
    // texts, 960 x 540 small ones.
    return qMin(size.width(), size.height()) >= 600;
}

void CameraControlBar::apply()
{
    const bool offersRecording = bool(m_config.onStartRecording);
    const bool recording = m_config.recording;
    // The width and the two mode flags settle the scale, so it must be worked out before the
    // buttons are sized and placed.
    m_scale = recordingBarScale({offersRecording, recording}, width());

    m_caption->setText(m_config.caption);
    m_caption->setVisible(!m_config.caption.isEmpty());

    m_record->setVisible(offersRecording);
    m_switchCamera->setVisible(offersRecording && recording);
    if (offersRecording) {
        // While recording or busy the button gets no tap action, which disables it; a running
        // recording is ended with the stop button.
        const bool enabled = !recording && !m_config.recordingBusy;
        m_record->setActions(enabled ? m_config.onStartRecording : std::function<void()>());
        m_record->setToolTip(recording ? tr("Recording...") : tr("Start Recording"));
        m_record->setIconName(QStringLiteral("videocam"));
        if (recording) {
            // The painter runs later, at each repaint, so it holds copies of the text and the size
            // choice. A new time appears when the next config installs a new painter.
            const QString elapsed = m_config.elapsedText;
            const bool large = largeRecordingTexts();
            m_record->setFacePainter([elapsed, large](QPainter &painter, const QRectF &face) {
                // Two lines shrunk to fit inside the circle: a dot and "REC", then the time.
                QFont font = painter.font();
                font.setBold(true);
                font.setWeight(large ? QFont::ExtraBold : QFont::Bold);
                font.setPixelSize(large ? 12 : 10);
                const QFontMetricsF metrics(font);
                const double dot = metrics.height() * 0.55;
                const QString rec = QStringLiteral("REC");
                // The 3 is the space between dot and text. With the dot it keeps the width above
                // zero even for an empty time, so the division for the fit is sound.
                const double firstWidth = dot + 3 + metrics.horizontalAdvance(rec);
                const double contentWidth = qMax(firstWidth, metrics.horizontalAdvance(elapsed));
                const double contentHeight = metrics.height() * 2;
                const double room = face.width() * 0.78;
                // Shrinks but does not enlarge. A face 45 wide leaves 35.1 of room; content 40
                // wide and 28 high then gives min(1, 0.88, 1.25) = 0.88.
                const double fit = qMin(1.0, qMin(room / contentWidth, room / contentHeight));
                painter.save();
                // Moves the origin to the centre of the circle, so the first line spans from minus
                // one line height to 0 and the second from 0 down.
                painter.translate(face.center());
                painter.scale(fit, fit);
                painter.setFont(font);
                const double left = -firstWidth / 2;
                const double top = -metrics.height();
                painter.setPen(Qt::NoPen);
                painter.setBrush(recordRed);
                painter.drawEllipse(QRectF(left, top + (metrics.height() - dot) / 2, dot, dot));
                painter.setPen(recordRed);
                painter.drawText(QRectF(left + dot + 3, top, firstWidth, metrics.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, rec);
                painter.setPen(Qt::white);
                painter.drawText(QRectF(-contentWidth / 2, 0, contentWidth, metrics.height()), Qt::AlignCenter,
                                 elapsed);
                painter.restore();
            });
        } else {
            // An empty painter brings the icon back once recording has ended.
            m_record->setFacePainter({});
        }
        // Without a tap action this button is shown disabled while recording.
        m_switchCamera->setActions({});
        m_switchCamera->setToolTip(tr("Switch Camera"));
    }

    m_startPause->setActions(m_config.onStartPause);
    m_startPause->setIconName(m_config.listening ? QStringLiteral("pause") : QStringLiteral("mic"));
    m_startPause->setToolTip(m_config.listening ? tr("Pause") : tr("Start"));

    m_rewind->setActions(m_config.onRewind);
    m_rewind->setIconDimmed(!m_config.onRewind);
    m_rewind->setToolTip(tr("Rewind 15s"));

    // Stop works while listening or recording. Otherwise both actions are removed, so a mere touch
    // has no effect either.
    const bool stopEnabled = m_config.listening || recording;
    m_stop->setActions(stopEnabled ? m_config.onStop : std::function<void()>(),
                       stopEnabled ? m_config.onStopTouchDown : std::function<void()>());
    m_stop->setDestructive(stopEnabled);
    m_stop->setToolTip(recording ? tr("Stop Recording") : tr("Stop"));

    // Each setScale resizes its button at once, and placeButtons needs those widths. The layout is
    // told last, as the height hint depends on both caption and scale.
    for (CameraBarButton *button : {m_record, m_switchCamera, m_startPause, m_rewind, m_stop})
        button->setScale(m_scale);
    placeButtons();
    updateGeometry();
    update();
}

QRect CameraControlBar::boxRect() const
{
    // Caption height plus a gap of 4, or nothing without a caption: a label 16 high puts the top
    // of the box at 20. sizeHint adds the same sum, so the two must change together.
    const int captionHeight = m_config.caption.isEmpty() ? 0 : m_caption->sizeHint().height() + 4;
    return QRect(0, captionHeight, width(), height() - captionHeight);
}

void CameraControlBar::placeButtons()
{
    const QRect box = boxRect();
    const double padding = recordingBarRowPadding / 2;
    const int centre = box.center().y();
    // Returns the button's right edge from the unrounded x, so the rounding for one button does
    // not carry over to the next.
    auto place = [centre](CameraBarButton *button, double x) {
        button->move(int(std::lround(x)), centre - button->height() / 2);
        return x + button->width();
    };
    if (!m_config.caption.isEmpty())
        m_caption->setGeometry(0, 0, width(), m_caption->sizeHint().height());
    double x = box.left() + padding;
    if (m_config.onStartRecording) {
        x = place(m_record, x);
        // Outside a recording the switch button is hidden, so its old position does not matter.
        if (m_config.recording)
            place(m_switchCamera, x + recordingGap * m_scale);
    }
    // The prompter group sits at the end.
    double end = box.right() + 1 - padding;
    const double gap = prompterGap * m_scale;
    // Works leftwards from the right edge, so the group reads start/pause, rewind, stop.
    // QRect::right() is the last pixel inside, hence the 1 added to it: a box 300 wide ends at
    // 300, not 299.
    end -= m_stop->width();
    place(m_stop, end);
    end -= gap + m_rewind->width();
    place(m_rewind, end);
    end -= gap + m_startPause->width();
    place(m_startPause, end);
}

QSize CameraControlBar::sizeHint() const
{
    const bool offersRecording = bool(m_config.onStartRecording);
    // Picks the base width for the same two flags that apply passes to recordingBarScale.
    const double base = !offersRecording     ? recordingBarBaseWidthPrompterOnly
                        : m_config.recording ? recordingBarBaseWidthRecording
                                             : recordingBarBaseWidthWithRecord;
    const int captionHeight = m_config.caption.isEmpty() ? 0 : m_caption->sizeHint().height() + 4;
    // The width hint leaves the scale out, so a bar that was squeezed still asks for its full
    // width. The height follows the scale, rounded up, with 8 pixels of padding above and below.
    return QSize(int(base + recordingBarRowPadding),
                 captionHeight + int(std::ceil(rewindSize * m_scale)) + 2 * boxVerticalPadding);
}

void CameraControlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 20));
    // Covers the button row only; the caption stays above the tinted box. The inset keeps the
    // smoothed edge inside the widget.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 18, 18);
}

void CameraControlBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width means a new scale. The height has no part in the scale, so a height change that
    // follows from the new hint leads to the same result and the layout settles.
    apply();
}

void CameraControlBar::changeEvent(QEvent *event)
{
    // The tooltips are translated inside apply, so they must be set again. The caption comes
    // ready-made from the config and stays as it is until a new config arrives.
    if (event->type() == QEvent::LanguageChange)
        apply();
    QWidget::changeEvent(event);
}
