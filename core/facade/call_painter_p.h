#pragma once

#include "core/facade/call_painter.h"

#include <QString>

#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::metal {
class Library;
class RenderContext;
} // namespace core::video::metal

namespace core::facade {

// How a CallPainter is made over the Vulkan back-end's context: by Calls::createPainter, and by tests that make the
// back-end themselves.
class CallPainterAccess
{
public:
    // Over the video core's context for the interface; null unless the video core runs on the Vulkan back-end.
    static std::unique_ptr<CallPainter> createFor(core::video::ICore* video, QString const& logName);
    // With the shader functions of the context's engine.
    static std::unique_ptr<CallPainter> create(core::video::metal::RenderContext* context, QString const& logName);
    // With those of the given library; a null library is a missing one. Without a context the painter is never
    // ready (and logs nothing).
    static std::unique_ptr<CallPainter> createWithLibrary(core::video::metal::RenderContext* context,
                                                          core::video::metal::Library const* library,
                                                          QString const& logName);
};

} // namespace core::facade
