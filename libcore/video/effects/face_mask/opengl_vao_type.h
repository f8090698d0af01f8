#pragma once

#include "libcore/video/effects/face_mask/opengl_type.h"

namespace core::video::effects::face_modifications {

// One vertex array object, bound from its construction on. Used on the engine's OpenGL thread only.
class OpenGLVAOType : public OpenGLType
{
public:
    // Throws std::runtime_error when OpenGL gives no vertex array name.
    OpenGLVAOType();
    ~OpenGLVAOType() override;

    OpenGLVAOType(OpenGLVAOType&& other) noexcept;
    OpenGLVAOType& operator=(OpenGLVAOType&& other) noexcept;

    void bindVAO();
    // Binds 0 through the engine's table; nothing when it has none.
    static void unbindVAO();

    GLuint name() const { return m_name; }

private:
    GLuint m_name = 0;
};

} // namespace core::video::effects::face_modifications
