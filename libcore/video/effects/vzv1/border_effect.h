#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QString>

#include <memory>

namespace core::video::effects::vzv1 {

// A border of a vzv1 package: the box's frame, warped into the quadrilaterals that "Settings.xml" names (each one
// showing the frame as it was before any of them was drawn), under the package's border picture stretched over the
// whole frame. The border is a still picture even when its script names several frames.
//
// Threads: fixed after construction but for the transforms cached per frame size, which only draw touches; draw runs
// on one thread at a time (the video thread). No locks.
class BorderEffect : public AbstractEffect
{
public:
    // Throws the reader's errors, "Failed to parse animation script" for a script without frames and
    // "Invalid border effect settings." without a projection.
    BorderEffect(EffectHash const& hash, QString const& path);
    ~BorderEffect() override;

    // The box context is not used.
    void draw(QImage* image, VideoBoxEffectContext* context) override;

    // The quadrilaterals, each as its corners p0 to p3 in fractions of the frame, in the order of the script.
    QVector<QVector<QPointF>> projections() const;
    QImage borderImage() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv1
