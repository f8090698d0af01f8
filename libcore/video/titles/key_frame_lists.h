#pragma once

#include "libcore/video/titles/records.h"

#include <Qt>

#include <vector>

namespace core::video::lower_third {

// One frame of a rule-made animation: the title as it looks in that frame (rectangle and the four colours), the
// frame's time and its rotation. The painters turn these into frames with SVG renderers; the rule itself needs
// no SVG, so it is kept apart from them.
struct KeyFrame
{
    MetaInfo title;
    int timeMs = 0;
    double angle = 0.0;
    Qt::Axis axis = Qt::ZAxis;
};

// The entrance (first frame first), the exit (first frame first) and the length of either run.
struct KeyFrameLists
{
    int animationTimeMs = 0;
    std::vector<KeyFrame> frames;
    std::vector<KeyFrame> backFrames;
};

// True for the animation types that are played from a fixed rule: crossfade and fade-in-left .. flip-in-y.
bool isKeyFrameAnimation(AnimationType type);

// The frames of the rule of type, made from the title at rest. A type without a rule (none, custom, or a value
// outside the named ones) gives empty lists and a time of 0.
KeyFrameLists keyFrameLists(AnimationType type, MetaInfo const& title);

} // namespace core::video::lower_third
