#pragma once

#include <qopengl.h>

#include <vector>

namespace core::video::effects::face_modifications {

// The face-modification code's shared framebuffer objects; deleting the keeper deletes them, so the context
// they were made on (or one sharing with it) must be current then.
class SharedGLBufferKeeper
{
public:
    SharedGLBufferKeeper() = default;
    ~SharedGLBufferKeeper();

    SharedGLBufferKeeper(SharedGLBufferKeeper const&) = delete;
    SharedGLBufferKeeper& operator=(SharedGLBufferKeeper const&) = delete;

    void keep(GLuint framebuffer);
    std::vector<GLuint> const& framebuffers() const { return m_framebuffers; }

private:
    std::vector<GLuint> m_framebuffers;
};

} // namespace core::video::effects::face_modifications
