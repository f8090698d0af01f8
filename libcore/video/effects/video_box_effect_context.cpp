/*
 * Keeps what one box's effects draw with: a face context held by value, which receives each new
 * frame, and a borrowed thread context.
 */
#include "libcore/video/effects/video_box_effect_context.h"

#include "libcore/video/effects/face/face_effect_context.h"

namespace core::video::effects {

struct VideoBoxEffectContext::Impl
{
    FaceEffectContext faces;
    // Not owned; null until setThreadContext is called.
    misc::ThreadContext* threadContext = nullptr;
};

VideoBoxEffectContext::VideoBoxEffectContext() : d(std::make_unique<Impl>()) {}

VideoBoxEffectContext::~VideoBoxEffectContext() = default;

void VideoBoxEffectContext::update(QImage const* image)
{
    d->faces.update(image);
}

FaceEffectContext* VideoBoxEffectContext::faceEffectContext()
{
    // Points into this object, so it must not outlive the context.
    return &d->faces;
}

void VideoBoxEffectContext::setThreadContext(misc::ThreadContext* context)
{
    d->threadContext = context;
}

misc::ThreadContext* VideoBoxEffectContext::threadContext() const
{
    return d->threadContext;
}

void VideoBoxEffectContext::setRenderContext(render::IContext*) {}

} // namespace core::video::effects
