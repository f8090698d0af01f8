#include "libcore/video/metal/render_engine.h"

#include "libcore/video/render/i_engine.h"

namespace core::video::metal {

std::unique_ptr<render::IEngine> createRenderEngine(QString const&)
{
    // No Metal device exists on this platform.
    return nullptr;
}

} // namespace core::video::metal
