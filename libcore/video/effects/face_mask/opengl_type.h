#pragma once

// Small owning wrappers around OpenGL objects for the face-mask renderer: each makes its object in its constructor
// and deletes it in its destructor. They are used on the thread whose context is current for the engine's
// opengl::VideoThreadGlContext, and only there; nothing in them is locked.

#include <qopengl.h>

#include <cstdint>
#include <utility>

namespace core::gl {
class Functions;
}

namespace core::video::effects::face_modifications {

// The values are OpenGL's own constants and go to OpenGL unchanged.
enum BufferTarget : std::uint32_t
{
    ArrayBuffer = 0x8892,
    ElementArrayBuffer = 0x8893,
    PixelPackBuffer = 0x88EB,
    PixelUnpackBuffer = 0x88EC,
};

enum BufferDataType : std::uint32_t
{
    StreamDraw = 0x88E0,
    StreamRead = 0x88E1,
    StaticDraw = 0x88E4,
};

enum PixelType : std::uint32_t
{
    RGBA = 0x1908,
    BGRA = 0x80E1,
};

// The base of the wrappers: it finds the engine's function table. Each wrapper keeps the table it was made with,
// so a wrapper made on one context never calls through the table of a later one, and a context made again after
// the engine dropped its first one is picked up by the next wrapper.
class OpenGLType
{
public:
    // Throws std::runtime_error "Functions init failed" (after a debug message) when the engine's context is not
    // initialised, offers no OpenGL 3.3 core or ES 3 functions, or no context is current on this thread.
    OpenGLType();
    virtual ~OpenGLType();

    OpenGLType(OpenGLType const&) = delete;
    OpenGLType& operator=(OpenGLType const&) = delete;

protected:
    OpenGLType(OpenGLType&& other) noexcept = default;
    // Swaps the tables: the wrappers' move assignments swap their names, and each name stays with its table.
    OpenGLType& operator=(OpenGLType&& other) noexcept
    {
        std::swap(m_funcs, other.m_funcs);
        return *this;
    }

    core::gl::Functions* funcs() const { return m_funcs; }

private:
    core::gl::Functions* m_funcs = nullptr;
};

} // namespace core::video::effects::face_modifications
