#pragma once

#include "ui/helpers/animation/animation_manager.h"

#include <QColor>
#include <QObject>

namespace ui::helpers::animation {

// An animated colour: red, green, blue and alpha move linearly from the present colour to a target on the
// animation timer. Without a running animation manager a transition completes at once.
class Color : public QObject, private BaseAnimated
{
    Q_OBJECT
public:
    explicit Color(QColor const& color, QObject* parent = nullptr);
    ~Color() override;

    // Stops a running animation and jumps to the colour.
    void setColor(QColor const& color);
    // Stops a running animation without finished(); from the present colour to the target over durationMs. To
    // the colour already shown nothing more happens.
    void transToColor(QColor const& color, int durationMs);
    // The same, holding still for delayMs first. The time runs from the call, so after the delay the colour is
    // where it would have been without one.
    void transToColor(QColor const& color, int durationMs, int delayMs);
    QColor currentColor() const;
    // Stops where the colour is now, without a signal.
    void stop();
    // Jumps to the target of a running transition with changed() and finished(); nothing when none runs.
    void finish();
    bool isAnimated() const;

signals:
    void changed();
    void finished();

private:
    void step(qint64 now) override;

    QColor m_current;
    QColor m_from;
    QColor m_target;
    qint64 m_startTime = 0;
    int m_duration = 0;
    int m_delay = 0;
};

} // namespace ui::helpers::animation
