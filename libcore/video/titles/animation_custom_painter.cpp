#include "libcore/video/titles/animation_custom_painter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/titles/animation_none_painter.h"

#include <QEasingCurve>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::video::lower_third {

namespace {

void scaleAlpha(QColor& color, QColor const& original, double factor)
{
    color.setAlphaF(std::clamp(original.alphaF() * factor, 0.0, 1.0));
}

} // namespace

AnimationCustomPainter::AnimationCustomPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                               std::shared_ptr<IAnimationClock> clock)
    : AnimationPainterAbstract(metaInfo, animationFiles, std::move(clock))
{
    updateCustomAnimationInfos(metaInfo, animationFiles);
}

AnimationCustomPainter::~AnimationCustomPainter() = default;

int AnimationCustomPainter::getAnimationTimeMs()
{
    return m_animationTimeMs;
}

void AnimationCustomPainter::drawAnimation(QImage* image, double progress)
{
    drawFrame(m_frames, image, progress);
}

void AnimationCustomPainter::drawBackAnimation(QImage* image, double progress)
{
    drawFrame(m_backFrames, image, progress);
}

void AnimationCustomPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    core::misc::WriteLocker locker(m_lock);
    updateCustomAnimationInfos(metaInfo, animationFiles);
}

void AnimationCustomPainter::updateCustomAnimationInfos(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    m_title = metaInfo;
    processSvgPlaceholders(m_title, m_title.generalSvgFile);
    m_animationTimeMs = 0;
    m_frames.clear();
    m_backFrames.clear();
    if (animationFiles.empty())
        return;
    m_frames.reserve(animationFiles.size());

    // Summed in 64 bits: the times come from the package, and a total past int's range stops at its top.
    qint64 sum = 0;
    for (AnimationFile const& file : animationFiles) {
        AnimationInfo frame;
        frame.title = m_title;
        frame.svg = file; // the SvgFile part of the animation file
        frame.time = file.timestampMs;
        processSvgPlaceholders(m_title, frame.svg);
        frame.renderer =
            makeFrameRenderer(frame.svg.data, QStringLiteral("Can not load bytes of SVG file for custom animation"));
        m_frames.push_back(std::move(frame));
        sum += std::max(0, file.timestampMs);
    }
    m_animationTimeMs = static_cast<int>(std::min<qint64>(sum, std::numeric_limits<int>::max()));
    if (m_animationTimeMs == 0) {
        m_frames.clear();
        return;
    }

    // The texts fade in over the frames; the backgrounds were filled into each frame's SVG at full opacity above.
    QEasingCurve const curve(QEasingCurve::InOutCubic);
    qint64 start = 0;
    for (AnimationInfo& frame : m_frames) {
        double const factor = curve.valueForProgress(static_cast<double>(start) / m_animationTimeMs);
        scaleAlpha(frame.title.title.textColor, m_title.title.textColor, factor);
        scaleAlpha(frame.title.title.backgroundColor, m_title.title.backgroundColor, factor);
        scaleAlpha(frame.title.subtitle.textColor, m_title.subtitle.textColor, factor);
        scaleAlpha(frame.title.subtitle.backgroundColor, m_title.subtitle.backgroundColor, factor);
        start += std::max(0, frame.time);
    }
    m_backFrames.assign(m_frames.rbegin(), m_frames.rend());
}

int AnimationCustomPainter::frameIndex(std::size_t count, double progress)
{
    if (count == 0)
        return -1;
    double const x = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    long const index = std::lround(static_cast<double>(count - 1) * x);
    return static_cast<int>(std::clamp<long>(index, 0, static_cast<long>(count - 1)));
}

std::shared_ptr<QSvgRenderer> AnimationCustomPainter::makeFrameRenderer(QByteArray const& data,
                                                                        QString const& errorText)
{
    std::shared_ptr<QSvgRenderer> renderer(new QSvgRenderer(), [](QSvgRenderer* object) { object->deleteLater(); });
    if (!renderer->load(data))
        VZ_LOG(P7::Error, "Titles") << errorText;
    return renderer;
}

void AnimationCustomPainter::drawFrame(std::vector<AnimationInfo> const& frames, QImage* image, double progress)
{
    if (!image || image->isNull())
        return;
    core::misc::ReadLocker locker(m_lock);
    int const index = frameIndex(frames.size(), progress);
    if (index < 0)
        return;
    AnimationInfo const& frame = frames[static_cast<std::size_t>(index)];
    // An animation frame never scrolls its texts; the scroll state of the title at rest is left alone.
    RectPosition rect = frame.title.rectPosition;
    float titlePosition = 0.0f;
    float subtitlePosition = 0.0f;
    bool titleScrolling = false;
    bool titleScrolledBefore = false;
    bool subtitleScrolling = false;
    bool subtitleScrolledBefore = false;
    AnimationNonePainter::drawLowerThirdOnImage(
        image, frame.title, frame.renderer, frame.angle, frame.axis, m_rtlEnabled, rect, false, false, titlePosition,
        titleScrolling, titleScrolledBefore, subtitlePosition, subtitleScrolling, subtitleScrolledBefore);
}

} // namespace core::video::lower_third
