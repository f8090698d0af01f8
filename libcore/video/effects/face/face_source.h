#pragma once

#include "libcore/video/effects/face/face_object.h"

#include <cstdint>
#include <memory>

class QImage;

namespace core::video::effects::face_modifications {

class ShapePredictorCapsule;

// Turns a stream of frames into one tracked face per frame: 75 landmark points, the face box and the box turned with
// the face. A full detection runs now and then (about seven a second while tracking, with a pause while nothing is
// in view); in between the landmarks are predicted in a box moved along the face's recent motion, and a shape check
// asks for a new detection when the prediction drifts. Landmarks are smoothed against the previous frame.
//
// Threads: one thread at a time (the one that draws the box's effects); no locks. The detector is built on the Qt
// global thread pool at the first step. The cadences run on a monotonic clock (never the process's CPU time, which
// runs faster the more threads are busy), which a test or a bench may hand in; it is read on the calling thread.
class FaceSource
{
public:
    // Microseconds of a monotonic clock.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual std::uint64_t now() = 0;
    };

    // The source neither owns nor destroys the capsule. A null clock means the steady clock.
    explicit FaceSource(ShapePredictorCapsule* capsule, std::shared_ptr<Clock> clock = {});
    ~FaceSource();
    FaceSource(FaceSource const&) = delete;
    FaceSource& operator=(FaceSource const&) = delete;

    // One tracking step; the face of this frame or the empty face object. Any image is accepted: a frame that is not
    // 32-bit BGRA in memory is converted first, a null or tiny one gives no face.
    FaceObject detectFacesInBGRAImage(QImage const& frame);
    FaceObject getFaceObject() const;
    ShapePredictorCapsule* shapePredictorCapsule() const;

    // Successful detections so far (for the cadence checks of tests and benches).
    std::uint64_t detectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
