#pragma once

#include "libcore/video/titles/animation_custom_painter.h"

#include <memory>

namespace core::video::lower_third {

// The painters whose frames follow a fixed rule instead of the package's animation files: a crossfade, fades that
// slide in, a back-in, bounces and flips (the rules are in key_frame_lists.h). Each fills both frame lists of the
// custom painter, which then plays them like any other frames; most exits are the entrance in reverse, so a
// reversed run retraces its way, while the bounces leave through the far side.
//
// Threads: as the custom painter. The lists are built on the user-interface thread (construction, content
// updates) without the lock, parsing every frame's SVG, and then swapped in under m_lock held for writing, so the
// video thread is never held up by the parsing. The animation files are not used.

// What the fourteen share: the rule of the painter's type fills both lists, at construction and at every content
// update (the type's own list builder below does the same).
class KeyFramePainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;

protected:
    // `animationName` names the animation in the log line of a frame whose SVG does not load.
    KeyFramePainter(AnimationType rule, char const* animationName, MetaInfo const& metaInfo,
                    AnimationFiles const& animationFiles, std::shared_ptr<IAnimationClock> clock);
    // Builds the lists of the rule away from the lock, parsing every frame's SVG, and swaps them in under it.
    void rebuildFrames(MetaInfo const& metaInfo);

private:
    AnimationType m_rule;
    QString m_errorText;
};

class AnimationCrossfadePainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationCrossfadePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                              std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateCrossfadeAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFadeInLeftPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFadeInLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFadeInLeftAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFadeInRightPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFadeInRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFadeInRightAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFadeInDownPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFadeInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFadeInDownAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFadeInUpPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFadeInUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFadeInUpAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBackInDownPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBackInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBackInDownAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFadeInTopLeftPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFadeInTopLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                  std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFadeInTopLeftAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBounceInPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBounceInPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBounceInAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBounceDownPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBounceDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBounceDownAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBounceLeftPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBounceLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBounceLeftAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBounceRightPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBounceRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBounceRightAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationBounceUpPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationBounceUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateBounceUpAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFlipInXPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFlipInXPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                            std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFlipInXAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

class AnimationFlipInYPainter : public KeyFramePainter
{
    Q_OBJECT

public:
    AnimationFlipInYPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                            std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateFlipInYAnimationInfos(MetaInfo const& metaInfo) { rebuildFrames(metaInfo); }
};

} // namespace core::video::lower_third
