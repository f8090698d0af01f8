/*
 * Checks once that the context to share with is an OpenGL one, installs the back-end's factory,
 * and then makes further contexts sharing with it on request.
 */
#include "libcore/video/gl/render_engine.h"

#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"

#include <QString>

#include <stdexcept>

namespace core::gl {

RenderEngine::RenderEngine(video::render::IContext* shared) : IEngine(video::render::Type::OpenGL), m_shared(shared)
{
    // A null pointer fails this cast too and throws. The check is what makes the static_cast in
    // createContext valid.
    if (!dynamic_cast<OffscreenContext*>(shared))
        throw std::invalid_argument("The OpenGL render engine needs an OpenGL context to share with.");
    Factory::install();
}

RenderEngine::~RenderEngine() = default;

int RenderEngine::mainAdapterId()
{
    return 0;
}

std::shared_ptr<video::render::IContext> RenderEngine::createContext(int)
{
    // Calls from several threads create their contexts one after another.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto context = std::make_shared<OffscreenContext>(QString());
    if (!context->create(static_cast<OffscreenContext*>(m_shared)))
        return {};
    return context;
}

video::render::IContext* RenderEngine::sharedContext() const
{
    return m_shared;
}

} // namespace core::gl
