#pragma once
// The controls row of the prompter's camera-mode bar: the recording group (when recording is
// offered) at the start, Start/Pause, Rewind and Stop at the end, in a rounded, lightly tinted
// box; every button and gap scaled by recordingBarScale to the row's width.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class CameraBarButton;

struct CameraControlBarConfig {
    bool listening = false;
    // A recording is active (recording or paused) and the platform supports recording.
    bool recording = false;
    // Status preparing or saving.
    bool recordingBusy = false;
    QString elapsedText;
    QString caption;
    std::function<void()> onStartPause;
    // None when the screen allows no rewinding.
    std::function<void()> onRewind;
    std::function<void()> onStop;
    std::function<void()> onStopTouchDown;
    // Only where the platform supports recording.
    std::function<void()> onStartRecording;
};

class CameraControlBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double rewindSize = 50;
    static constexpr double prompterGap = 4;
    static constexpr double groupGap = 6;
    static constexpr double recordingGap = 10;

    explicit CameraControlBar(QWidget *parent = nullptr);

    void setConfig(CameraControlBarConfig config);
    const CameraControlBarConfig &config() const { return m_config; }
    double scale() const { return m_scale; }

    CameraBarButton *recordButton() const { return m_record; }
    CameraBarButton *switchCameraButton() const { return m_switchCamera; }
    CameraBarButton *startPauseButton() const { return m_startPause; }
    CameraBarButton *rewindButton() const { return m_rewind; }
    CameraBarButton *stopButton() const { return m_stop; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void apply();
    void placeButtons();
    QRect boxRect() const;
    bool largeRecordingTexts() const;

    CameraControlBarConfig m_config;
    double m_scale = 1.0;
    QLabel *m_caption = nullptr;
    CameraBarButton *m_record = nullptr;
    CameraBarButton *m_switchCamera = nullptr;
    CameraBarButton *m_startPause = nullptr;
    CameraBarButton *m_rewind = nullptr;
    CameraBarButton *m_stop = nullptr;
};
