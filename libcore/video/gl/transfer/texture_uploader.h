#pragma once

namespace core::gl {

class Functions;
class PixelBufferObject;
class Texture;

// The one place where bytes are specified into a texture, either directly or through an unpack pixel buffer.
// Works with the context current on the calling thread, which must share the texture's objects.
class TextureUploader
{
public:
    // A null table means the table of the context current when the uploader is made.
    explicit TextureUploader(Functions* functions = nullptr);

    void setInputFormat(unsigned int format) { m_inputFormat = format; }
    unsigned int getInputFormat() const { return m_inputFormat; }
    void setPixelType(unsigned int type) { m_pixelType = type; }
    unsigned int getPixelType() const { return m_pixelType; }
    void setUnpackAlignment(int alignment) { m_unpackAlignment = alignment; }
    int getUnpackAlignment() const { return m_unpackAlignment; }
    void setInsertFence(bool insert) { m_insertFence = insert; }

    // Fills the texture with width x height pixels of the input format from data, whose rows are stride bytes
    // apart (0: tightly packed). With a buffer the bytes go through it and the call returns before the GPU has
    // read them; the fence it leaves on the texture (and the buffer) tells when it has. false when the bytes
    // could not be handed to OpenGL.
    bool upload(Texture* texture, PixelBufferObject* buffer, int width, int height, int stride, void const* data);

    // Apply the stored alignment as GL_UNPACK_ALIGNMENT, and put OpenGL's default of 4 back; both only act when
    // the stored alignment is not 4.
    void setUnpackAlignment();
    void resetUnpackAlignment();
    void setUnpackRowLenght(int length);
    void resetUnpackRowLenght();

private:
    bool uploadThroughBuffer(Texture* texture, PixelBufferObject* buffer, int width, int height, int stride,
                             void const* data);
    bool uploadDirectly(Texture* texture, int width, int height, int stride, void const* data);

    Functions* m_functions;
    int m_unpackAlignment = 4;
    unsigned int m_inputFormat;
    unsigned int m_pixelType;
    bool m_insertFence = true;
};

} // namespace core::gl
