#pragma once

#include <QString>

#include <memory>

namespace core::video::render {
class IEngine;
}

namespace core::video::metal {

// The GPU back-end behind the render type "Metal", on the named graphics device (the default one for an empty
// name). On Linux that back-end is to be a Vulkan one; until it is built this answers null, and the video engine
// then chooses as it does for the automatic render type.
std::unique_ptr<render::IEngine> createRenderEngine(QString const& deviceName);

} // namespace core::video::metal
