#pragma once

#include "ui/helpers/animation/animation_manager.h"

#include <QColor>
#include <QObject>

namespace ui::helpers::animation {

// An animated colour: red, green, blue and alpha move linearly from the present colour to a target on the
// animation timer. Without a running animation manager a transition completes at once.
class Color : public QObject, private IAnimated
{
    Q_OBJECT
public:
    explicit Color(QColor const& color, QObject* parent = nullptr);
    ~Color() override;

    // Stops a running animation and jumps to the colour.
    void setColor(QColor const& color);
    // Stops a running animation; from the present colour to the target over durationMs.
    void transToColor(QColor const& color, int durationMs);
    QColor currentColor() const;

signals:
    void changed();
    void finished();

private:
    void step(qint64 now) override;
    void stopAnimation();

    QColor m_current;
    QColor m_from;
    QColor m_target;
    qint64 m_startTime = 0;
    int m_duration = 0;
};

} // namespace ui::helpers::animation
