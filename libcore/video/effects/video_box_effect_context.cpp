#include "libcore/video/effects/video_box_effect_context.h"

namespace core::video::effects {

void VideoBoxEffectContext::update(QImage const* image)
{
    m_image = image;
}

void VideoBoxEffectContext::setThreadContext(misc::ThreadContext* context)
{
    m_threadContext = context;
}

void VideoBoxEffectContext::setRenderContext(render::IContext* context)
{
    m_renderContext = context;
}

} // namespace core::video::effects
