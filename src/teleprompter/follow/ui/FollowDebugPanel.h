#pragma once
// The debug panel under the script while debug mode is on and the controls show: a "Debug Mode"
// heading over the lines of followDebugLines, white on a dark fill.
#include <QList>
#include <QWidget>

class QLabel;

class FollowDebugPanel : public QWidget
{
public:
    static constexpr int lineCount = 6;

    explicit FollowDebugPanel(QWidget *parent = nullptr);
    // Also sets the heading again, in the current UI language.
    void setLines(const QStringList &lines);

private:
    QLabel *m_heading = nullptr;
    QList<QLabel *> m_lines;
};
