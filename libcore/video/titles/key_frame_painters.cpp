#include "libcore/video/titles/key_frame_painters.h"

#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/titles/key_frame_lists.h"

#include <QHash>
#include <QSvgRenderer>

#include <utility>

namespace core::video::lower_third {

namespace key_frame_painters {

// Both lists of a painter, built away from its lock.
struct PreparedFrames
{
    int animationTimeMs = 0;
    std::vector<AnimationInfo> frames;
    std::vector<AnimationInfo> backFrames;

    // The painter takes the new lists and this record the old ones, which it frees after the caller's lock is
    // released. The painter's own copy of the title is left alone: the base took the same title just before
    // (construction, content updates) and has since written the height it is drawn at into it.
    void swapInto(int& painterTimeMs, std::vector<AnimationInfo>& painterFrames,
                  std::vector<AnimationInfo>& painterBackFrames)
    {
        painterTimeMs = animationTimeMs;
        painterFrames.swap(frames);
        painterBackFrames.swap(backFrames);
    }
};

using RendererMaker = std::shared_ptr<QSvgRenderer> (*)(QByteArray const& data, QString const& errorText);

PreparedFrames prepareFrames(AnimationType type, MetaInfo const& metaInfo, QString const& errorText,
                             RendererMaker makeRenderer)
{
    KeyFrameLists lists = keyFrameLists(type, metaInfo);
    PreparedFrames prepared;
    prepared.animationTimeMs = lists.animationTimeMs;

    // Frames whose filled SVG is the same (every frame of a bounce, the reversed exits, a fade of an SVG without
    // colour placeholders) share one parsed renderer: only the video thread renders them, one frame at a time.
    // A broken SVG is thus also logged once per distinct picture, not once per frame.
    QHash<QByteArray, std::shared_ptr<QSvgRenderer>> renderers;
    auto const prepare = [&](std::vector<KeyFrame>& keyFrames, std::vector<AnimationInfo>& frames) {
        frames.reserve(keyFrames.size());
        for (KeyFrame& keyFrame : keyFrames) {
            AnimationInfo frame;
            // The background colours and opacities of the SVG follow the frame's faded ones.
            frame.svg = metaInfo.generalSvgFile;
            AnimationPainterAbstract::processSvgPlaceholders(keyFrame.title, frame.svg);
            std::shared_ptr<QSvgRenderer>& renderer = renderers[frame.svg.data];
            if (!renderer) {
                renderer = makeRenderer(frame.svg.data, errorText);
            }
            frame.renderer = renderer;
            frame.title = std::move(keyFrame.title);
            frame.time = keyFrame.timeMs;
            frame.angle = keyFrame.angle;
            frame.axis = keyFrame.axis;
            frames.push_back(std::move(frame));
        }
    };
    prepare(lists.frames, prepared.frames);
    prepare(lists.backFrames, prepared.backFrames);
    return prepared;
}

} // namespace key_frame_painters

AnimationCrossfadePainter::AnimationCrossfadePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                     std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateCrossfadeAnimationInfos(metaInfo);
}

void AnimationCrossfadePainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateCrossfadeAnimationInfos(metaInfo);
}

void AnimationCrossfadePainter::updateCrossfadeAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::Crossfade, metaInfo, QStringLiteral("Can not load bytes of SVG file for crossfade animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFadeInLeftPainter::AnimationFadeInLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFadeInLeftAnimationInfos(metaInfo);
}

void AnimationFadeInLeftPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFadeInLeftAnimationInfos(metaInfo);
}

void AnimationFadeInLeftPainter::updateFadeInLeftAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FadeInLeft, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for fade in left animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFadeInRightPainter::AnimationFadeInRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                         std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFadeInRightAnimationInfos(metaInfo);
}

void AnimationFadeInRightPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFadeInRightAnimationInfos(metaInfo);
}

void AnimationFadeInRightPainter::updateFadeInRightAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FadeInRight, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for fade in right animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFadeInDownPainter::AnimationFadeInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFadeInDownAnimationInfos(metaInfo);
}

void AnimationFadeInDownPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFadeInDownAnimationInfos(metaInfo);
}

void AnimationFadeInDownPainter::updateFadeInDownAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FadeInDown, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for fade in down animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFadeInUpPainter::AnimationFadeInUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFadeInUpAnimationInfos(metaInfo);
}

void AnimationFadeInUpPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFadeInUpAnimationInfos(metaInfo);
}

void AnimationFadeInUpPainter::updateFadeInUpAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FadeInUp, metaInfo, QStringLiteral("Can not load bytes of SVG file for fade in up animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBackInDownPainter::AnimationBackInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBackInDownAnimationInfos(metaInfo);
}

void AnimationBackInDownPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBackInDownAnimationInfos(metaInfo);
}

void AnimationBackInDownPainter::updateBackInDownAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BackInDown, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for fade in back in down animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFadeInTopLeftPainter::AnimationFadeInTopLeftPainter(MetaInfo const& metaInfo,
                                                             AnimationFiles const& animationFiles,
                                                             std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFadeInTopLeftAnimationInfos(metaInfo);
}

void AnimationFadeInTopLeftPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFadeInTopLeftAnimationInfos(metaInfo);
}

void AnimationFadeInTopLeftPainter::updateFadeInTopLeftAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FadeInTopLeft, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for fade in top left animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBounceInPainter::AnimationBounceInPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBounceInAnimationInfos(metaInfo);
}

void AnimationBounceInPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBounceInAnimationInfos(metaInfo);
}

void AnimationBounceInPainter::updateBounceInAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BounceIn, metaInfo, QStringLiteral("Can not load bytes of SVG file for bounce in animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBounceDownPainter::AnimationBounceDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBounceDownAnimationInfos(metaInfo);
}

void AnimationBounceDownPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBounceDownAnimationInfos(metaInfo);
}

void AnimationBounceDownPainter::updateBounceDownAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BounceDown, metaInfo, QStringLiteral("Can not load bytes of SVG file for bounce down animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBounceLeftPainter::AnimationBounceLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBounceLeftAnimationInfos(metaInfo);
}

void AnimationBounceLeftPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBounceLeftAnimationInfos(metaInfo);
}

void AnimationBounceLeftPainter::updateBounceLeftAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BounceLeft, metaInfo, QStringLiteral("Can not load bytes of SVG file for bounce left animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBounceRightPainter::AnimationBounceRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                         std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBounceRightAnimationInfos(metaInfo);
}

void AnimationBounceRightPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBounceRightAnimationInfos(metaInfo);
}

void AnimationBounceRightPainter::updateBounceRightAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BounceRight, metaInfo,
        QStringLiteral("Can not load bytes of SVG file for bounce right animation"), &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationBounceUpPainter::AnimationBounceUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateBounceUpAnimationInfos(metaInfo);
}

void AnimationBounceUpPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateBounceUpAnimationInfos(metaInfo);
}

void AnimationBounceUpPainter::updateBounceUpAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::BounceUp, metaInfo, QStringLiteral("Can not load bytes of SVG file for bounce up animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFlipInXPainter::AnimationFlipInXPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                 std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFlipInXAnimationInfos(metaInfo);
}

void AnimationFlipInXPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFlipInXAnimationInfos(metaInfo);
}

void AnimationFlipInXPainter::updateFlipInXAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FlipInX, metaInfo, QStringLiteral("Can not load bytes of SVG file for flip in x animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

AnimationFlipInYPainter::AnimationFlipInYPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                 std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock))
{
    updateFlipInYAnimationInfos(metaInfo);
}

void AnimationFlipInYPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    updateFlipInYAnimationInfos(metaInfo);
}

void AnimationFlipInYPainter::updateFlipInYAnimationInfos(MetaInfo const& metaInfo)
{
    auto prepared = key_frame_painters::prepareFrames(
        AnimationType::FlipInY, metaInfo, QStringLiteral("Can not load bytes of SVG file for flip in y animation"),
        &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    dropFramePictures();
}

} // namespace core::video::lower_third
