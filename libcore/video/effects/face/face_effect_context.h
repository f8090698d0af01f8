#pragma once

#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_object.h"
#include "libcore/video/effects/face/face_source.h"

#include <memory>

class QImage;
class QString;

namespace core::video::effects {

namespace face_modifications {
class ShapePredictorCapsule;
}

class AbstractEffectContext
{
public:
    virtual void update(QImage const* frame) = 0;
    virtual ~AbstractEffectContext() = default;
};

// The face of the current frame for the effects of one box, computed at most once per frame however many face
// effects draw: the tracked face object, and the two eye centres (from the landmarks once the landmark model is
// loaded, from the classic detector before that or without it).
//
// Threads: one box, one thread (the video thread); no locks. The landmark model is shared by all boxes (see
// ShapePredictorCapsule) and loads in the background on the first face request of any box.
class FaceEffectContext : public AbstractEffectContext
{
public:
    // The clock of the face tracker; null means the steady clock.
    explicit FaceEffectContext(std::shared_ptr<face_modifications::FaceSource::Clock> clock = {});
    ~FaceEffectContext() override;
    FaceEffectContext(FaceEffectContext const&) = delete;
    FaceEffectContext& operator=(FaceEffectContext const&) = delete;

    // Remembers the frame, which must stay valid until the box's effects have drawn, and marks its face as not
    // computed yet.
    void update(QImage const* frame) override;
    face_modifications::FaceObject getFaceObjects();
    FaceDescription getFaceDescription();

    // The process-wide landmark model, created with modelPath() on first use and kept until the process ends.
    static face_modifications::ShapePredictorCapsule* shapePredictor();
    // The model file: "shape_predictor.dat" in the effects folder when it is there, else the one the system's dlib
    // data package installs.
    static QString modelPath();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
