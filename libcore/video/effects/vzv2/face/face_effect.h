#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QImage>
#include <QString>

#include <memory>

namespace core::video::effects {
struct FaceDescription;
}

namespace core::video::effects::vzv2 {

// The picture of a vzv2 "face" package that follows the user's eyes: scaled with the distance between them, placed
// relative to their midpoint and turned with the line through them (not when that line is steeper than 50 degrees,
// where the tracker's eyes are no longer to be trusted for a turn).
//
// Threads: immutable after construction; draw runs on the video thread and keeps nothing between frames.
class FaceEffect : public AbstractEffect
{
public:
    // Throws std::runtime_error for a package that does not open, without an "images/main/" member ("Did not find
    // effect images"), without "properties.json", or whose properties lack "position" and "size" as two numbers each
    // (the size larger than nothing on both axes). A picture that does not decode is no error: nothing is drawn.
    FaceEffect(EffectHash const& hash, QString const& path);
    ~FaceEffect() override;

    void draw(QImage* image, VideoBoxEffectContext* context) override;

    // The drawing for a face already known; draw asks the box's face context and comes here.
    void drawAtEyes(QImage* image, FaceDescription const& face) const;

    QImage const& picture() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv2
