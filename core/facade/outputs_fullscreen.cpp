/*
 * Gives the full-screen view its picture by wrapping a broadcast renderer in an owning object. One
 * static call passes on the permission question, another call builds the renderer on the engine's
 * video core, and the two queries go straight to it.
 */
#include "core/core/core.h"
#include "core/facade/outputs.h"
#include "core/video/broadcast/broadcast_renderer.h"

namespace core::facade {

FullScreenBroadcast::FullScreenBroadcast(std::unique_ptr<core::video::BroadcastRenderer> renderer)
    : m_renderer(std::move(renderer))
{}

FullScreenBroadcast::~FullScreenBroadcast() = default;

QImage FullScreenBroadcast::currentFrame() const
{
    return m_renderer->currentFrame();
}

bool FullScreenBroadcast::isReading() const
{
    return m_renderer->isReading();
}

int Outputs::requestFullScreenBroadcast(std::function<void(bool)> answer)
{
    return core::video::BroadcastRenderer::requestBroadcastRendererCreation(std::move(answer));
}

std::unique_ptr<FullScreenBroadcast> Outputs::startFullScreenBroadcast(std::function<void()> frameArrived)
{
    // std::make_unique cannot reach the private constructor, so the object is created with new
    // here, inside the befriended Outputs.
    return std::unique_ptr<FullScreenBroadcast>(new FullScreenBroadcast(
        std::make_unique<core::video::BroadcastRenderer>(m_root.videoCore(), std::move(frameArrived))));
}

} // namespace core::facade
