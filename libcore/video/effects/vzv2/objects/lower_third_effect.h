#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QString>

#include <memory>

namespace core::video::effects::vzv2 {

// The still picture of a vzv2 "lowers" package at the place its package designed, faded in over 20 drawn frames
// when shown and out over 20 when hidden. It cannot be picked or moved with the pointer and saves no settings.
//
// Threads: draw runs on the video thread and alone touches the opacity and the scaled picture; show and hide come
// from the thread that edits the stack and change only the visual state, under the base's lock.
class LowerThirdEffect : public AbstractEffect
{
public:
    // Throws std::runtime_error for a package without "images/main/" picture or "properties.json", with a damaged
    // "properties.json" (no position or size of two numbers, no "canvas_aspect" above 0), or whose archive does not
    // open.
    LowerThirdEffect(EffectHash const& hash, QString path);
    ~LowerThirdEffect() override;

    void show() override;
    void hide() override;
    void draw(QImage* image, VideoBoxEffectContext* context) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv2
