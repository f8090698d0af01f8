#include "libcore/video/box/renderer/stages.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/blur_area.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/objects/object_list.h"

namespace core::video::box::renderer {

namespace {

// The picture of a sample in main memory whose image matches its size; null for anything else.
QImage* drawableImage(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto* image = dynamic_cast<media::ImageSample*>(sample.get());
    if (!image || image->image().isNull() || image->size() != image->image().size())
        return nullptr;
    return &image->image();
}

} // namespace

EffectContextSetter::EffectContextSetter(ObjectList* objects, effects::VideoBoxEffectContext* context)
    : m_objects(objects), m_context(context)
{}

bool EffectContextSetter::isGpuAccelerated(render::IContext* context) const
{
    if (!context || !context->isGpuAccelerated())
        return false;
    return !m_objects->hasObjects(IObjectItem::Type::EffectStack);
}

std::shared_ptr<media::IVideoSample> EffectContextSetter::render(std::shared_ptr<media::IVideoSample> sample,
                                                                 QSize const&, misc::ThreadContext* threadContext,
                                                                 render::IContext* context)
{
    if (!sample)
        return nullptr;
    if (isGpuAccelerated(context))
        return sample;
    if (QImage* image = drawableImage(sample)) {
        m_context->update(image);
        m_context->setThreadContext(threadContext);
        m_context->setRenderContext(context);
    }
    return sample;
}

BlurRenderer::BlurRenderer(blur::BlurArea* blur) : m_blur(blur) {}

bool BlurRenderer::isGpuAccelerated(render::IContext*) const
{
    return false;
}

std::shared_ptr<media::IVideoSample> BlurRenderer::render(std::shared_ptr<media::IVideoSample> sample, QSize const&,
                                                          misc::ThreadContext*, render::IContext* context)
{
    if (!sample)
        return nullptr;
    if (!m_blur->isReady() && context)
        m_blur->initialize(context->factory());
    return m_blur->apply(sample);
}

ObjectsRenderer::ObjectsRenderer(ObjectList* objects, effects::VideoBoxEffectContext* context)
    : m_objects(objects), m_context(context)
{}

bool ObjectsRenderer::isGpuAccelerated(render::IContext*) const
{
    return false;
}

std::shared_ptr<media::IVideoSample> ObjectsRenderer::render(std::shared_ptr<media::IVideoSample> sample,
                                                             QSize const& referenceSize, misc::ThreadContext*,
                                                             render::IContext*)
{
    if (!sample)
        return nullptr;
    if (QImage* image = drawableImage(sample))
        m_objects->draw(image, m_context, referenceSize);
    return sample;
}

} // namespace core::video::box::renderer
