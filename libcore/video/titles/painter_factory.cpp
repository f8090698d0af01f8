#include "libcore/video/titles/painter_factory.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/titles/animation_custom_painter.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/key_frame_painters.h"
#include "libcore/video/titles/null_painter.h"

namespace core::video::lower_third {

namespace {

// Painters are QObjects that may still have queued signals: they go through their own event loop.
std::shared_ptr<IPainter> shared(IPainter* painter)
{
    // Should making the control block throw, the shared pointer hands the painter to the deleter itself.
    return std::shared_ptr<IPainter>(painter, [](IPainter* object) { object->deletePainter(); });
}

IPainter* newPainter(MetaInfo const& metaInfo, AnimationFiles const& files,
                     std::shared_ptr<IAnimationClock> const& clock)
{
    switch (metaInfo.animationType) {
    case AnimationType::None:
        return new AnimationNonePainter(metaInfo, files);
    case AnimationType::Crossfade:
        return new AnimationCrossfadePainter(metaInfo, files, clock);
    case AnimationType::Custom:
        return new AnimationCustomPainter(metaInfo, files, clock);
    case AnimationType::FadeInLeft:
        return new AnimationFadeInLeftPainter(metaInfo, files, clock);
    case AnimationType::FadeInRight:
        return new AnimationFadeInRightPainter(metaInfo, files, clock);
    case AnimationType::FadeInDown:
        return new AnimationFadeInDownPainter(metaInfo, files, clock);
    case AnimationType::FadeInUp:
        return new AnimationFadeInUpPainter(metaInfo, files, clock);
    case AnimationType::BackInDown:
        return new AnimationBackInDownPainter(metaInfo, files, clock);
    case AnimationType::FadeInTopLeft:
        return new AnimationFadeInTopLeftPainter(metaInfo, files, clock);
    case AnimationType::BounceIn:
        return new AnimationBounceInPainter(metaInfo, files, clock);
    case AnimationType::BounceDown:
        return new AnimationBounceDownPainter(metaInfo, files, clock);
    case AnimationType::BounceLeft:
        return new AnimationBounceLeftPainter(metaInfo, files, clock);
    case AnimationType::BounceRight:
        return new AnimationBounceRightPainter(metaInfo, files, clock);
    case AnimationType::BounceUp:
        return new AnimationBounceUpPainter(metaInfo, files, clock);
    case AnimationType::FlipInX:
        return new AnimationFlipInXPainter(metaInfo, files, clock);
    case AnimationType::FlipInY:
        return new AnimationFlipInYPainter(metaInfo, files, clock);
    }
    return nullptr;
}

} // namespace

PainterFactory::PainterFactory(std::shared_ptr<IAnimationClock> clock)
    : m_clock(clock ? std::move(clock) : steadyAnimationClock())
{}

PainterFactory::~PainterFactory() = default;

std::shared_ptr<IPainter> PainterFactory::createPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                        bool rtlEnabled)
{
    IPainter* painter = newPainter(metaInfo, animationFiles, m_clock);
    if (!painter) {
        // The stored type is taken as it was stored; without a painter the title could neither show nor leave.
        VZ_LOG(P7::Error, vz::log::Channel::Titles)
            << "Unknown animation type " << static_cast<int>(metaInfo.animationType) << " of the title " << metaInfo.id
            << ", it is shown without animation";
        MetaInfo plain = metaInfo;
        plain.animationType = AnimationType::None;
        painter = new AnimationNonePainter(plain, animationFiles);
    }
    std::shared_ptr<IPainter> result = shared(painter);
    result->setIsRtlEnabled(rtlEnabled);
    return result;
}

std::shared_ptr<IPainter> PainterFactory::createNullPainter()
{
    return shared(new NullPainter());
}

} // namespace core::video::lower_third
