/*
 * Turns the rule-made key frames of a title into drawable ones, each with its filled SVG, a parsed
 * renderer, a time and a rotation. KeyFramePainter does the work; the classes derived from it here
 * only choose a rule and a name for the error text. Construction and content updates take the same
 * path: rebuildFrames lets prepareFrames build both lists from the title, then swaps them in under
 * m_lock. Filling and parsing the SVG thus happen before the lock is taken.
 */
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
        // The caller holds the painter's lock, as a reader between these lines would see the new
        // time with the old frames. The swaps only exchange buffers, so their cost does not grow
        // with the number of frames.
        painterTimeMs = animationTimeMs;
        painterFrames.swap(frames);
        painterBackFrames.swap(backFrames);
    }
};

using RendererMaker = std::shared_ptr<QSvgRenderer> (*)(QByteArray const& data, QString const& errorText);

PreparedFrames prepareFrames(AnimationType type, MetaInfo const& metaInfo, QString const& errorText,
                             RendererMaker makeRenderer)
{
    // Not const, because prepare moves the titles out of it. A type without a rule gives empty
    // lists and a time of 0, and so does the result.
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
            // Fills this frame's own copy, so every frame starts from the unfilled SVG. It must
            // precede the move of keyFrame.title below.
            AnimationPainterAbstract::processSvgPlaceholders(keyFrame.title, frame.svg);
            // The key is the filled text, so the lookup has to follow the filling. A new text gets
            // an empty pointer, and the reference stores the new renderer straight into the table.
            // A bounce of 60 frames each way ends with 120 frames and one renderer.
            std::shared_ptr<QSvgRenderer>& renderer = renderers[frame.svg.data];
            if (!renderer) {
                renderer = makeRenderer(frame.svg.data, errorText);
            }
            frame.renderer = renderer;
            frame.title = std::move(keyFrame.title);
            // Reversed exits keep the entrance's times, so a crossfade's exit runs from 1000 down
            // to 0; the exits of the four directional bounces count up from 0.
            frame.time = keyFrame.timeMs;
            // Only the flips set an angle: their entrance goes from 90 degrees through about -9 to
            // 0.
            frame.angle = keyFrame.angle;
            frame.axis = keyFrame.axis;
            frames.push_back(std::move(frame));
        }
    };
    prepare(lists.frames, prepared.frames);
    // Uses the table the entrance has filled, so a reversed exit parses nothing again.
    prepare(lists.backFrames, prepared.backFrames);
    return prepared;
}

} // namespace key_frame_painters

KeyFramePainter::KeyFramePainter(AnimationType rule, char const* animationName, MetaInfo const& metaInfo,
                                 AnimationFiles const& animationFiles, std::shared_ptr<IAnimationClock> clock)
    : AnimationCustomPainter(metaInfo, animationFiles, std::move(clock)), m_rule(rule),
      m_errorText(QStringLiteral("Can not load bytes of SVG file for %1 animation").arg(QLatin1String(animationName)))
{
    // Reads m_rule and m_errorText, so it can run only after both are initialised.
    rebuildFrames(metaInfo);
}

// The animation files are not used, as the frames draw the title's general SVG. Position, colours
// and filled SVG are fixed in each frame, so a new title needs new lists.
void KeyFramePainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const&)
{
    rebuildFrames(metaInfo);
}

void KeyFramePainter::rebuildFrames(MetaInfo const& metaInfo)
{
    // Declared before the locker and therefore destroyed after it: the old frames and their
    // renderers are freed with the lock already released.
    auto prepared = key_frame_painters::prepareFrames(m_rule, metaInfo, m_errorText, &makeFrameRenderer);
    core::misc::WriteLocker const locker(m_lock);
    prepared.swapInto(m_animationTimeMs, m_frames, m_backFrames);
    // Stays under the same lock as the swap, so no other holder of m_lock gets in between.
    dropFramePictures();
}

AnimationCrossfadePainter::AnimationCrossfadePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                     std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::Crossfade, "crossfade", metaInfo, animationFiles, std::move(clock))
{}

// Starts one title width to the left: a title at x 0.1 with width 0.3 starts at -0.2.
AnimationFadeInLeftPainter::AnimationFadeInLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FadeInLeft, "fade in left", metaInfo, animationFiles, std::move(clock))
{}

AnimationFadeInRightPainter::AnimationFadeInRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                         std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FadeInRight, "fade in right", metaInfo, animationFiles, std::move(clock))
{}

AnimationFadeInDownPainter::AnimationFadeInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FadeInDown, "fade in down", metaInfo, animationFiles, std::move(clock))
{}

AnimationFadeInUpPainter::AnimationFadeInUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FadeInUp, "fade in up", metaInfo, animationFiles, std::move(clock))
{}

// Up to 100 frames: 47 for the drop at 70 % size, then 53 for the growth.
AnimationBackInDownPainter::AnimationBackInDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BackInDown, "fade in back in down", metaInfo, animationFiles, std::move(clock))
{}

AnimationFadeInTopLeftPainter::AnimationFadeInTopLeftPainter(MetaInfo const& metaInfo,
                                                             AnimationFiles const& animationFiles,
                                                             std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FadeInTopLeft, "fade in top left", metaInfo, animationFiles, std::move(clock))
{}

// The rule drops the first of its 60 frames, which has zero width, so a title of normal width
// plays 59.
AnimationBounceInPainter::AnimationBounceInPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BounceIn, "bounce in", metaInfo, animationFiles, std::move(clock))
{}

// With the bottom edge at 0.9 and a height of 0.2, the exit ends at y 1.2, where the top edge is
// at 1.0.
AnimationBounceDownPainter::AnimationBounceDownPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BounceDown, "bounce down", metaInfo, animationFiles, std::move(clock))
{}

AnimationBounceLeftPainter::AnimationBounceLeftPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                       std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BounceLeft, "bounce left", metaInfo, animationFiles, std::move(clock))
{}

AnimationBounceRightPainter::AnimationBounceRightPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                         std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BounceRight, "bounce right", metaInfo, animationFiles, std::move(clock))
{}

AnimationBounceUpPainter::AnimationBounceUpPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::BounceUp, "bounce up", metaInfo, animationFiles, std::move(clock))
{}

AnimationFlipInXPainter::AnimationFlipInXPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                 std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FlipInX, "flip in x", metaInfo, animationFiles, std::move(clock))
{}

AnimationFlipInYPainter::AnimationFlipInYPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                 std::shared_ptr<IAnimationClock> clock)
    : KeyFramePainter(AnimationType::FlipInY, "flip in y", metaInfo, animationFiles, std::move(clock))
{}

} // namespace core::video::lower_third

#include "moc_key_frame_painters.cpp"
