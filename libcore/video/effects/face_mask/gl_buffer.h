#pragma once

#include "libcore/video/effects/face_mask/opengl_type.h"

namespace core::video::effects::face_modifications {

// One OpenGL buffer object. Every operation but the constructor acts on the buffer bound to the target at the
// moment of the call: callers bind first. Used on the engine's OpenGL thread only.
class GLBuffer : public OpenGLType
{
public:
    // Throws std::runtime_error when OpenGL gives no buffer name.
    GLBuffer(BufferTarget target, BufferDataType usage);
    ~GLBuffer() override;

    GLBuffer(GLBuffer&& other) noexcept;
    // The source ends with this buffer's old name and deletes it.
    GLBuffer& operator=(GLBuffer&& other) noexcept;

    static GLBuffer pixelBufferToWriteInTexture();
    static GLBuffer pixelBufferToReadFromTexture();

    void bind();
    void unbind();

    // A negative size is refused with std::invalid_argument before OpenGL sees it.
    void loadData(void const* data, int size);
    void loadData(void const* data, int size, BufferDataType usage);
    void reallocate(int size);
    void reallocate(int size, BufferDataType usage);

    // Null when OpenGL cannot map the range (nothing bound, a range beyond the storage, already mapped).
    std::uint8_t* mapToWrite();
    std::uint8_t* mapToWrite(int length);
    std::uint8_t* mapToWrite(int offset, int length);
    std::uint8_t* mapToRead();
    std::uint8_t* mapToRead(int length);
    std::uint8_t* mapToRead(int offset, int length);
    void unmap();

    BufferTarget target() const { return m_target; }
    BufferDataType usage() const { return m_usage; }
    GLuint name() const { return m_name; }
    int size() const { return m_size; }

private:
    std::uint8_t* map(int offset, int length, GLbitfield access);

    BufferTarget m_target;
    BufferDataType m_usage;
    GLuint m_name = 0;
    int m_size = 0;
};

} // namespace core::video::effects::face_modifications
