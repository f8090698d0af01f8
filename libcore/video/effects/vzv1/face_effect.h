#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QImage>
#include <QString>

#include <memory>

namespace core::video::effects {
struct FaceDescription;
}

namespace core::video::effects::vzv1 {

// An accessory of a vzv1 package (glasses, a hat, a mask) laid over the face the box's face tracking reports: centred
// between the eyes, as wide as a multiple of the eye distance, shifted vertically by a multiple of it and turned with
// the eyes unless they tilt by more than 50 degrees. An accessory with a script ("FaceAccessoriesFiles.xml") steps
// through its frames as it draws; one without ("Settings.xml" only) is a still picture whose type chooses the
// multiples.
//
// Threads: the animation, the picture and the timer change only in draw, which runs on one thread at a time (the
// video thread); the rest is fixed after construction. No locks.
class FaceEffect : public AbstractEffect
{
public:
    // Throws the reader's errors and, for a package without a usable script, "Invalid face effect options." when
    // "Settings.xml" names no accessory.
    FaceEffect(EffectHash const& hash, QString const& path);
    ~FaceEffect() override;

    // Asks the box's face context for the eyes of the frame, draws at them and moves the animation on.
    void draw(QImage* image, VideoBoxEffectContext* context) override;

    // Draws the accessory at the given eyes (nothing without eyes, without a decodable picture or on a frame that
    // cannot be painted) and moves the animation on when its frame has shown long enough.
    void drawAtEyes(QImage* image, FaceDescription const& face);

    // The drawn width in eye distances, and the shift of the accessory's centre below the eyes' midpoint in eye
    // distances.
    double widthFactor() const;
    double offsetFactor() const;
    bool isAnimated() const;
    QImage accessoryImage() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv1
