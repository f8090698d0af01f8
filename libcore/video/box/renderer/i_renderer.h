#pragma once

#include <QSize>

#include <memory>

namespace core::misc {
class ThreadContext;
}

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IContext;
}

namespace core::video::box::renderer {

// One step of a box's chain after the layers are drawn. Video thread.
class IRenderer
{
public:
    virtual ~IRenderer() = default;

    // Whether the step can work on a GPU texture with that context; if not, the chain downloads it first.
    virtual bool isGpuAccelerated(render::IContext* context) const = 0;
    // The sample that goes on down the chain, or null.
    virtual std::shared_ptr<media::IVideoSample> render(std::shared_ptr<media::IVideoSample> sample,
                                                        QSize const& referenceSize, misc::ThreadContext* threadContext,
                                                        render::IContext* context) = 0;
};

} // namespace core::video::box::renderer
