#pragma once

#include "ui/common/state.h"
#include "ui/helpers/animation/animation_manager.h"

#include <QObject>

namespace ui::helpers::animation {

// An animated change between two control states: a from-state, a to-state and a progress from 0 to 1 that runs
// linearly on the animation timer. Without a running animation manager a change completes at once.
class State : public QObject, private BaseAnimated
{
    Q_OBJECT
public:
    // From and to the state, progress 1.
    explicit State(ui::common::State const& state, QObject* parent = nullptr);
    ~State() override;

    // Jumps to the state: from and to become it and the progress 1; a running change ends at its next step.
    void setState(ui::common::State const& state);
    // From the present destination to the state over ms (at least 1) milliseconds. A change interrupted before its
    // first step keeps its from-state, so that a quick second change does not start from a state never shown.
    void transToState(ui::common::State const& state, int ms);

    ui::common::State destinationState() const;
    void getCurrentTransition(ui::common::State* from, ui::common::State* to, double* progress) const;
    bool isAnimationRunning() const;
    // Ends a running change at its destination.
    void finish();

signals:
    void changed();
    void started();
    void finished();

private:
    void step(qint64 now) override;

    ui::common::State m_from;
    ui::common::State m_to;
    double m_progress = 1.0;
    qint64 m_startTime = 0;
    int m_duration = 1;
};

} // namespace ui::helpers::animation
