#pragma once

#include "libcore/video/interfaces/render/i_engine.h"

#include <memory>
#include <mutex>

namespace core::video::render {
class IContext;
}

namespace core::gl {

// The OpenGL back-end's engine: it makes one context per rendering thread, each sharing objects with the context
// it was given, so that a texture filled on one thread can be drawn on another.
class RenderEngine : public video::render::IEngine
{
public:
    // The shared context must be a created core::gl::OffscreenContext and outlive the engine.
    explicit RenderEngine(video::render::IContext* shared);
    ~RenderEngine() override;

    int mainAdapterId() override;
    // A new context sharing with the shared one, neither current nor registered: the thread that will use it
    // moves it to itself (moveToThread registers it) and makes it current. Empty when OpenGL refused to make one.
    // The adapter is ignored. Must be called on the GUI thread, where Qt makes offscreen surfaces.
    std::shared_ptr<video::render::IContext> createContext(int adapter) override;

    video::render::IContext* sharedContext() const;

private:
    std::mutex m_mutex;
    video::render::IContext* const m_shared;
};

} // namespace core::gl
