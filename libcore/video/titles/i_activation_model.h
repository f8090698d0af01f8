#pragma once

#include "libcore/video/titles/records.h"

#include <memory>

namespace core::video::lower_third {

class IPainter;

// What the activation manager sees of its title model. The model takes its own locks inside these calls, so the
// manager calls them only from code the model does not run while holding one of its locks.
class IActivationModel
{
public:
    virtual ~IActivationModel() = default;
    // The painter the box draws from now on; the previous one is released through its own deleter.
    virtual void setLowerThirdPainter(std::shared_ptr<IPainter> painter) = 0;
    // Starts the exit of the painter on air.
    virtual void playBackAnimationOfActivatedPainter() = 0;
    // -1 when no title is on air.
    virtual int getActivatedPainterLowerThirdId() const = 0;
    // Sets the title's activated flag and stores it.
    virtual void setActivatedUserLowerThird(int id, bool activated) = 0;
    // Sets the title's visible flag (never stored).
    virtual void setVisibleUserLowerThird(int id, bool visible) = 0;
    // A copy of the title with its SVG files ready to draw; empty when the id names no valid title.
    virtual UserLowerThirdInfo getPreparedUserLowerThirdInfo(int id) const = 0;
    virtual void deactivateUserLowerThird() = 0;
};

} // namespace core::video::lower_third
