#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QImage>
#include <QString>

#include <memory>

namespace core::video::effects {
struct FaceDescription;
}

namespace core::video::effects::vze {

// A picture of a vze file laid over the face: centred between the eyes, as wide as a multiple of the eye distance,
// shifted vertically by a multiple of it, and turned with the eyes unless they tilt by more than 50 degrees. The
// file's "properties" text chooses the multiples by its "mask_type".
//
// Threads: fixed after construction; draw may run on any one thread at a time (the video thread).
class FaceEffect : public AbstractEffect
{
public:
    // Throws std::out_of_range for a file without "properties", std::runtime_error "nvalid face effect options."
    // without a mask type and "Did not find effect images." without a PNG entry, and the reader's errors.
    FaceEffect(EffectHash const& hash, QString const& path);
    ~FaceEffect() override;

    // Asks the box's face context for the eyes of the frame and draws at them.
    void draw(QImage* image, VideoBoxEffectContext* context) override;

    // Draws the picture at the given eyes; nothing without eyes, without a decodable picture or on a frame that
    // cannot be painted.
    void drawAtEyes(QImage* image, FaceDescription const& face) const;

    double widthFactor() const;
    double verticalOffsetFactor() const;
    QImage picture() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vze
