#pragma once

#include "ui/helpers/animation/animation_manager.h"

#include <QObject>
#include <QSizeF>

namespace ui::helpers::animation {

// An animated size: both dimensions move linearly from where they are to a target over a given time on the
// animation timer. Sizes compare fuzzily. Without a running animation manager a transition completes at once.
class Size : public QObject, private BaseAnimated
{
    Q_OBJECT
public:
    // The invalid size (-1, -1).
    explicit Size(QObject* parent = nullptr);
    explicit Size(QSizeF const& size, QObject* parent = nullptr);
    ~Size() override;

    // Jumps to the size; a running transition goes on, and so ends at its next step.
    void setValue(QSizeF const& size);
    // Restarts from the present size with the whole of ms; 0 or less jumps as setValue does.
    void transToValue(QSizeF const& size, int ms);

    QSizeF destinationValue() const;
    QSizeF currentValue() const;
    bool isAnimationRunning() const;
    // Lands a running transition on its destination with valueChanged() and finished(); nothing when none runs.
    void stop();

signals:
    void valueChanged();
    void finished();

private:
    void step(qint64 now) override;
    void land();

    QSizeF m_start;
    QSizeF m_destination;
    QSizeF m_current;
    qint64 m_startTime = 0;
    qint64 m_endTime = 0;
};

} // namespace ui::helpers::animation
