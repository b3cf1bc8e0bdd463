#pragma once

#include "ui_style.h"

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

// A driver of one animation: a value t that runs from 0.0 to 1.0 over `duration`, once, or for
// ever forward only, or for ever forward then backward. Each tick emits `ticked`.
class AnimationDriver : public QObject {
    Q_OBJECT
public:
    enum class Mode { Once, Repeat, RepeatReverse };

    AnimationDriver(int durationMs, Mode mode, QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    double value() const { return m_value; }
    int duration() const { return m_durationMs; }

    // Sets the value by hand (tests, and a frozen display).
    void setValue(double t);

    // A curve built from one cubic Bézier segment.
    static QEasingCurve bezier(const UiStyle::Bezier& b);

signals:
    void ticked(double t);
    void finished();

private:
    int m_durationMs;
    Mode m_mode;
    double m_value = 0.0;
    QVariantAnimation m_animation;
};
