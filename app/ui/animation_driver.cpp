/*
 * Wraps one QVariantAnimation so that consumers read a single t through value() or react to
 * ticked. Easing is left out of the animation itself; callers apply it to derived values, for
 * example with a curve from bezier(). With a loop count of -1 the repeating modes never end on
 * their own, so finished comes only from a Once driver reaching its end.
 */
#include "animation_driver.h"

#include <QPointF>

AnimationDriver::AnimationDriver(int durationMs, Mode mode, QObject* parent)
    : QObject(parent)
    , m_durationMs(durationMs)
    , m_mode(mode) {
    // The Qt animation produces t linearly; the curves apply to the derived values. A
    // forward-then-backward cycle is one animation of twice the length through 0, 1, 0.
    if (mode == Mode::RepeatReverse) {
        m_animation.setDuration(2 * durationMs);
        m_animation.setKeyValueAt(0.0, 0.0);
        m_animation.setKeyValueAt(0.5, 1.0);
        m_animation.setKeyValueAt(1.0, 0.0);
    } else {
        m_animation.setDuration(durationMs);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
    }
    // A loop count of -1 makes Qt repeat the animation without end.
    m_animation.setLoopCount(mode == Mode::Once ? 1 : -1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toDouble();
        emit ticked(m_value);
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Pins t to exactly 1.0 after the last run, whatever value the final tick delivered.
        m_value = 1.0;
        emit finished();
    });
}

void AnimationDriver::start() {
    m_animation.start();
}

void AnimationDriver::stop() {
    m_animation.stop();
}

bool AnimationDriver::isRunning() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

// Emits ticked as a real tick would, so listeners repaint. A running animation overwrites this
// value on its next tick.
void AnimationDriver::setValue(double t) {
    m_value = t;
    emit ticked(t);
}

QEasingCurve AnimationDriver::bezier(const UiStyle::Bezier& b) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve runs from the implicit start (0,0) to (1,1), and the two control points come from
    // `b`.
    curve.addCubicBezierSegment(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2), QPointF(1.0, 1.0));
    return curve;
}
