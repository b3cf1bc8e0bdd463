#pragma once

#include "animation_driver.h"

#include <QEasingCurve>

// A value derived from a driver: the driver's t through an easing curve, then linearly onto a
// range.
class AnimatedValue {
public:
    AnimatedValue() = default;
    AnimatedValue(const AnimationDriver* driver, QEasingCurve curve, double from, double to)
        : m_driver(driver)
        , m_curve(std::move(curve))
        , m_from(from)
        , m_to(to) {}

    double value() const { return at(m_driver ? m_driver->value() : 0.0); }
    double at(double t) const { return m_from + (m_to - m_from) * m_curve.valueForProgress(t); }

private:
    const AnimationDriver* m_driver = nullptr;
    QEasingCurve m_curve;
    double m_from = 0.0;
    double m_to = 1.0;
};
