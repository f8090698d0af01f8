#pragma once

#include "libcore/video/gl/bindable.h"

#include <qopengl.h>

namespace core::gl {

class Functions;
class Texture;

// A framebuffer object with one colour attachment, made on the current context. It never owns the texture;
// attaching and detaching act on the bound framebuffer.
class Framebuffer : public IBindable
{
public:
    Framebuffer();
    ~Framebuffer() override;

    Framebuffer(Framebuffer const&) = delete;
    Framebuffer& operator=(Framebuffer const&) = delete;

    void bind() override;
    // Binds the context's default framebuffer.
    void unbind() override;

    void attachTexture(Texture* texture);
    void detachTexture();
    Texture* attachedTexture() const;
    void setRenderToAttachment();

    GLuint id() const { return m_id; }
    Functions* functions() const { return m_functions; }

private:
    Functions* m_functions = nullptr;
    GLuint m_id = 0;
    Texture* m_texture = nullptr;
};

} // namespace core::gl
