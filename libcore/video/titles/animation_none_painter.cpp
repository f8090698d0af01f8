// The plain painter itself; the drawing of one title image that it shares with every painter is in
// title_drawing.cpp.
#include "libcore/video/titles/animation_none_painter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/titles/animation_painter_abstract.h"

#include <QSvgRenderer>

namespace core::video::lower_third {

AnimationNonePainter::AnimationNonePainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
    : m_renderer(std::make_shared<QSvgRenderer>()), m_id(metaInfo.id)
{
    updateLowerThird(metaInfo, animationFiles);
}

AnimationNonePainter::~AnimationNonePainter() = default;

int AnimationNonePainter::getType() const
{
    return static_cast<int>(AnimationType::None);
}

void AnimationNonePainter::updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const& /*animationFiles*/)
{
    if (metaInfo.id != m_id)
        return;
    core::misc::WriteLocker locker(m_lock);
    if (m_titleScrolledBefore) {
        m_titlePosition = 0.5f;
        m_titleScrolledBefore = false;
    }
    if (m_subtitleScrolledBefore) {
        m_subtitlePosition = 0.5f;
        m_subtitleScrolledBefore = false;
    }
    m_title = metaInfo;
    AnimationPainterAbstract::processSvgPlaceholders(m_title, m_title.generalSvgFile);
    m_svgLoaded = m_renderer->load(m_title.generalSvgFile.data);
    if (!m_svgLoaded)
        VZ_LOG(P7::Error, vz::log::Channel::Titles) << "Can not load bytes of SVG file";
}

void AnimationNonePainter::drawLowerThird(QImage* image)
{
    if (!image || image->isNull())
        return;
    // Only the video thread draws, so it may move the scroll state while it holds the lock for reading.
    core::misc::ReadLocker locker(m_lock);
    if (!m_svgLoaded || !m_title.enabled)
        return;
    drawLowerThirdOnImage(image, m_title, m_renderer, 0.0, Qt::ZAxis, m_rtlEnabled, m_title.rectPosition, true, true,
                          m_titlePosition, m_titleScrolling, m_titleScrolledBefore, m_subtitlePosition,
                          m_subtitleScrolling, m_subtitleScrolledBefore);
}

void AnimationNonePainter::playAnimation() {}

void AnimationNonePainter::playBackAnimation()
{
    emit finishedBackAnimation(m_id);
}

void AnimationNonePainter::playLowerThird() {}

int AnimationNonePainter::getLowerThirdId() const
{
    return m_id;
}

RectPosition const& AnimationNonePainter::getLowerThirdRectPosition() const
{
    // As the animated painters: a copy of the calling thread's own, taken under the lock, since drawing writes
    // the height under the lock for reading.
    thread_local RectPosition copy;
    core::misc::WriteLocker locker(m_lock);
    copy = m_title.rectPosition;
    return copy;
}

void AnimationNonePainter::setIsRtlEnabled(bool enabled)
{
    core::misc::WriteLocker locker(m_lock);
    m_rtlEnabled = enabled;
}

} // namespace core::video::lower_third

#include "moc_animation_none_painter.cpp"
