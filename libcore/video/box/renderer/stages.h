#pragma once

#include "libcore/video/box/renderer/i_renderer.h"

namespace core::video {
class ObjectList;
}

namespace core::video::effects {
class VideoBoxEffectContext;
}

namespace core::video::blur {
class BlurArea;
}

namespace core::video::box::renderer {

// Hands the picture, once it is in main memory, to the box's effect context, on which the effect stacks draw.
// Stays on the GPU while no visible effect stack is in the list.
class EffectContextSetter : public IRenderer
{
public:
    EffectContextSetter(ObjectList* objects, effects::VideoBoxEffectContext* context);

    bool isGpuAccelerated(render::IContext* context) const override;
    std::shared_ptr<media::IVideoSample> render(std::shared_ptr<media::IVideoSample> sample, QSize const& referenceSize,
                                                misc::ThreadContext* threadContext, render::IContext* context) override;

private:
    ObjectList* m_objects;
    effects::VideoBoxEffectContext* m_context;
};

// Blurs the box's blur areas into the picture; makes their painters on the first frame.
class BlurRenderer : public IRenderer
{
public:
    explicit BlurRenderer(blur::BlurArea* blur);

    bool isGpuAccelerated(render::IContext* context) const override;
    std::shared_ptr<media::IVideoSample> render(std::shared_ptr<media::IVideoSample> sample, QSize const& referenceSize,
                                                misc::ThreadContext* threadContext, render::IContext* context) override;

private:
    blur::BlurArea* m_blur;
};

// Paints the overlay objects over the picture, through the list's own guarded draw.
class ObjectsRenderer : public IRenderer
{
public:
    ObjectsRenderer(ObjectList* objects, effects::VideoBoxEffectContext* context);

    bool isGpuAccelerated(render::IContext* context) const override;
    std::shared_ptr<media::IVideoSample> render(std::shared_ptr<media::IVideoSample> sample, QSize const& referenceSize,
                                                misc::ThreadContext* threadContext, render::IContext* context) override;

private:
    ObjectList* m_objects;
    effects::VideoBoxEffectContext* m_context;
};

} // namespace core::video::box::renderer
