/*
 * Passes the video overlay's visibility to and from the engine's video core; without one it reads
 * as hidden and setting it does nothing.
 */
#include "core/core/core.h"
#include "core/facade/outputs.h"
#include "libcore/video/interfaces/i_core.h"

namespace core::facade {

bool Outputs::isVideoOverlayVisible() const
{
    core::video::ICore const* const video = m_root.videoCore();
    return video && video->isVideoOverlayVisible();
}

void Outputs::setVideoOverlayVisible(bool visible)
{
    if (core::video::ICore* const video = m_root.videoCore())
        video->setVideoOverlayVisible(visible);
}

} // namespace core::facade
