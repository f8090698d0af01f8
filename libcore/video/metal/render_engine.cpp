#include "libcore/video/metal/render_engine.h"

#include "libcore/video/interfaces/render/i_engine.h"

namespace core::video::metal {

std::unique_ptr<render::IEngine> createRenderEngine(QString const&)
{
    // The Vulkan back-end that takes this name on Linux is not built yet.
    return nullptr;
}

} // namespace core::video::metal
