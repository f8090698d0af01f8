#pragma once

#include "ui/helpers/animation/animation_manager.h"

#include <QObject>

namespace ui::helpers::animation {

// An animated number: moves from the present value to a target at a constant speed on the animation timer.
// Without a running animation manager a transition completes at once.
class Number : public QObject, private BaseAnimated
{
    Q_OBJECT
public:
    explicit Number(double value = 0.0, QObject* parent = nullptr);
    ~Number() override;

    // Jumps to the value; a running animation goes on, and so arrives at its next step.
    void setValue(double value);
    // The speed is fixed at the start: the whole distance over ms (at least 1) milliseconds.
    void transToValue(double target, int ms);

    double destinationValue() const;
    double currentValue() const;
    bool isAnimationRunning() const;
    // Lands a running transition on its destination with valueChanged() and finished(); nothing when none runs.
    void stop();

signals:
    void valueChanged();
    void started();
    void finished();

private:
    void step(qint64 now) override;

    double m_current = 0.0;
    double m_destination = 0.0;
    double m_from = 0.0;
    int m_duration = 1;
    qint64 m_startTime = 0;
};

} // namespace ui::helpers::animation
