#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QString>

#include <memory>

namespace core::video::effects::vzv2 {

// The effect of a vzv2 "face_modifications" package: a mask picture (or its sprite-sheet animation) laid over the
// tracked face's landmark mesh, the face deformed along named landmark lines, the mesh optionally extended by a
// border ring to the mask picture's outline or to the whole frame, and flat grounds painted before and after. With
// no face, or without a usable OpenGL context, only the grounds are painted.
//
// Threads: the constructor does no OpenGL work and may run on any thread. draw runs on the video thread with the
// engine's OpenGL context current; the renderer is built at the first draw and used only there. The destructor may
// run elsewhere: it posts the renderer's deletion to the drawing thread's context. No lock of its own.
class FaceMaskEffect : public AbstractEffect
{
public:
    // Loads everything but the renderer; throws std::runtime_error for any fault of the package.
    FaceMaskEffect(EffectHash const& hash, QString const& path);
    ~FaceMaskEffect() override;

    void draw(QImage* image, VideoBoxEffectContext* context) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv2
