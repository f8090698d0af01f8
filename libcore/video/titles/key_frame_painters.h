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

class AnimationCrossfadePainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationCrossfadePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                              std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateCrossfadeAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFadeInLeftPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFadeInLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFadeInLeftAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFadeInRightPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFadeInRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFadeInRightAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFadeInDownPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFadeInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFadeInDownAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFadeInUpPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFadeInUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFadeInUpAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBackInDownPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBackInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBackInDownAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFadeInTopLeftPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFadeInTopLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                  std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFadeInTopLeftAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBounceInPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBounceInPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBounceInAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBounceDownPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBounceDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBounceDownAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBounceLeftPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBounceLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                               std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBounceLeftAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBounceRightPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBounceRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBounceRightAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationBounceUpPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationBounceUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                             std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateBounceUpAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFlipInXPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFlipInXPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                            std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFlipInXAnimationInfos(MetaInfo const& metaInfo);
};

class AnimationFlipInYPainter : public AnimationCustomPainter
{
    Q_OBJECT

public:
    AnimationFlipInYPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                            std::shared_ptr<IAnimationClock> clock = steadyAnimationClock());

    void updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) override;
    void updateFlipInYAnimationInfos(MetaInfo const& metaInfo);
};

} // namespace core::video::lower_third
