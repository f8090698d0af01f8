#pragma once

#include <QString>

#include <memory>

namespace core::video::render {
class IEngine;
}

namespace core::video::metal {

// The Metal back-end on the named graphics device (the default one for an empty name); null where the machine
// has no Metal device, and the video engine then falls back to software.
std::unique_ptr<render::IEngine> createRenderEngine(QString const& deviceName);

} // namespace core::video::metal
