#pragma once
// How far the camera control bar's buttons and gaps shrink to fit the row's width
// (recording/ui/CameraControlBar lays its row out with it).

// Widths at scale 1: the prompter group alone, with the start-recording button, and with the
// stop-recording button too.
inline constexpr double recordingBarBaseWidthPrompterOnly = 148;
inline constexpr double recordingBarBaseWidthWithRecord = 200;
inline constexpr double recordingBarBaseWidthRecording = 254;
// The row's padding that its content cannot use.
inline constexpr double recordingBarRowPadding = 22;

struct RecordingBarShape {
    bool hasStartRecordingAction = false;
    bool isRecording = false;
};

// 1 when the content fits (or the width is unbounded), else the ratio held to 0.8..1.
double recordingBarScale(const RecordingBarShape &bar, double rowWidth);
