#pragma once
// Moves one scrolling prompter view toward a target offset, frame by frame, so the reading point
// glides into the reading band instead of jumping. smoothFollow is a critically damped spring
// with distance-dependent step caps and a limit on how fast the step grows; fastCatchUp steps a
// fraction of the remaining distance per frame. Distances scale with the rendered line height
// (a 33.6 px line is scale 1), so the motion looks the same at every font size.
//
//   ScrollFollowEngine engine(scrollController, scrollFollowEnvironment(container, clock), 32, 1.8);
//   engine.animateScrollTo(1200, ScrollFollowBehavior::smoothFollow, QStringLiteral("view"));
#include "teleprompter/scroll/ScrollController.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include <QString>
#include <memory>
#include <optional>

enum class ScrollFollowBehavior { smoothFollow, fastCatchUp };
// "smoothFollow"; toString gives "ScrollFollowBehavior.smoothFollow".
QString behaviorName(ScrollFollowBehavior behavior);
QString toString(ScrollFollowBehavior behavior);

struct ScrollSpringState {
    static constexpr double stiffness = 1500.0;
    static constexpr double damping = 77.45966692414834; // 2 x sqrt(1500): critical for unit mass
    static constexpr double omega = 38.72983346207417;   // sqrt(1500)
    double velocity = 0;                                 // pixels per second

    void reset() { velocity = 0; }
};

// The effective line height is the pixel height when positive, else font size x (multiplier or
// 1.4) when the font size is positive, else 33.6; the scale is that over 33.6.
double scrollFollowScale(std::optional<double> fontSize, std::optional<double> lineHeightMultiplier,
                         std::optional<double> lineHeightPixels);

class ScrollFollowEngine
{
public:
    ScrollFollowEngine(ScrollController &controller, const ScrollFollowEnvironment &environment,
                       std::optional<double> fontSize = std::nullopt,
                       std::optional<double> lineHeightMultiplier = std::nullopt);
    ~ScrollFollowEngine();
    ScrollFollowEngine(const ScrollFollowEngine &) = delete;
    ScrollFollowEngine &operator=(const ScrollFollowEngine &) = delete;

    void updateScrollGeometry(std::optional<double> fontSize, std::optional<double> lineHeightMultiplier,
                              std::optional<double> lineHeightPixels = std::nullopt);
    void animateScrollTo(double targetOffset, ScrollFollowBehavior behavior = ScrollFollowBehavior::smoothFollow,
                         const QString &source = QStringLiteral("unknown"));
    void snapTo(const QString &source, double offset);
    // The user takes over: the glide stops; the target stays but moves nothing until the next request.
    void resetScrollFollowEngine();
    // While held, requests store their target without starting the ticker and ticks move nothing.
    void setFollowHold(bool hold);
    void disposeScrollFollowEngine();

    double scale() const { return m_scale; }
    std::optional<double> target() const { return m_target; }
    ScrollFollowBehavior behavior() const { return m_behavior; }
    QString source() const { return m_source; }
    double lastStep() const { return m_lastStep; }
    bool isHeld() const { return m_hold; }
    bool isTicking() const { return m_ticker && m_ticker->isActive(); }
    const ScrollSpringState &spring() const { return m_spring; }

    // One frame at ticker time t (microseconds since the ticker started); the frame ticker calls it.
    void scrollFollowTick(qint64 elapsedMicros);

    // The step rules, public for their tests. Distances in pixels, dt in microseconds.
    double smoothFollowStep(double distance, qint64 dtMicros);
    double fastCatchUpStep(double distance, qint64 dtMicros) const;
    double springStep(double distance, qint64 dtMicros, double cap);
    double limitStepGrowth(double step) const;
    bool isRedundantAfterSnap(double offset) const;
    double clampScrollOffset(double offset) const;

private:
    void finishScrollFollow();
    void stopScrollAnimation();
    void resetSpringState() { m_spring.reset(); }
    void recordTickInterval(qint64 dtMicros);
    void reportTickDiagnostics();
    double effectiveLineHeight() const;

    ScrollController &m_controller;
    ScrollFollowEnvironment m_environment;
    std::unique_ptr<Ticker> m_ticker;
    ScrollSpringState m_spring;
    std::optional<double> m_fontSize;
    std::optional<double> m_lineHeightMultiplier;
    std::optional<double> m_lineHeightPixels;
    double m_scale = 1.0;
    std::optional<double> m_target;
    ScrollFollowBehavior m_behavior = ScrollFollowBehavior::smoothFollow;
    QString m_source = QStringLiteral("unknown");
    std::optional<qint64> m_lastTickMicros;
    double m_lastStep = 0;
    qint64 m_lastStepLogMicros = 0;
    qint64 m_activeMicros = 0;
    std::optional<double> m_snapOffset;
    std::optional<qint64> m_snapClockMicros;
    bool m_hold = false;
};
