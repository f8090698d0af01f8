#pragma once

#include "libcore/video/effects/face/face_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core::video::effects::face_modifications {

// Tells the mask renderer which cell of a sprite-sheet mask picture to show now: the control points are mapped into
// the first cell once, and the offsets of the current cell are added to them on every frame.
//
// Threads: immutable after construction; called from the thread that draws the mask. Only the clock advances.
class AtlasAnimationDelegateAbstract
{
public:
    virtual ~AtlasAnimationDelegateAbstract();
    virtual void getOffsets(double& x, double& y) = 0;
    virtual std::vector<TPoint<double>> processControlPoints(std::vector<TPoint<double>> const& points) = 0;
};

// A still mask picture: the whole picture, always.
class AtlasFakeAnimationDelegate : public AtlasAnimationDelegateAbstract
{
public:
    void getOffsets(double& x, double& y) override;
    std::vector<TPoint<double>> processControlPoints(std::vector<TPoint<double>> const& points) override;
};

// A sprite sheet read row by row, left to right, from the top-left cell, at a fixed number of cells per second.
class DiscreteAtlasAnimationDelegate : public AtlasAnimationDelegateAbstract
{
public:
    // Microseconds that only ever go forward. The default counts wall time since the delegate was made (so an
    // animation starts at its first cell), never the processor time the process has used: a mask must not play
    // faster on a busy machine and stop on an idle one.
    using Clock = std::function<std::uint64_t()>;

    // Throws std::runtime_error("Invalid atlas animation") unless 0 < cell width <= 1, 0 < cell height <= 1, 1 <=
    // frames per second <= 1,000,000 (a period of at least one microsecond) and at least one frame.
    DiscreteAtlasAnimationDelegate(double frameWidth, double frameHeight, unsigned int framesPerSecond,
                                   unsigned int frameCount, Clock clock = {});
    ~DiscreteAtlasAnimationDelegate() override;

    void getOffsets(double& x, double& y) override;
    std::vector<TPoint<double>> processControlPoints(std::vector<TPoint<double>> const& points) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::face_modifications
