#pragma once

#include "libcore/media/i_texture.h"
#include "libcore/video/gl/bindable.h"

#include <qopengl.h>

#include <QColor>
#include <QSharedPointer>
#include <QSize>

namespace core::gl {

class Fence;
class Functions;

// A 2D texture of the OpenGL back-end, also the frame model's texture. Calls that touch texture state act on the
// texture bound to GL_TEXTURE_2D of the active unit, so the caller binds it first (bind() or a Bind guard).
class Texture : public media::ITexture, public IBindable
{
public:
    // The texture kind of the frame model that marks an OpenGL texture.
    static constexpr int kTextureKind = 0;

    // With generate, the calling thread's registered context must be current.
    Texture(unsigned format, unsigned unit, bool generate);
    ~Texture() override;

    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;

    int textureKind() const { return kTextureKind; }

    // ITexture: the logical size and the painters' clearing state; no OpenGL call.
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    QSize size() const override;
    void setSize(QSize const& size) override;
    void setSize(unsigned int width, unsigned int height) override;
    void setClearColor(QColor const& color) override;
    QColor clearColor() const override;
    void setNeedClearing(bool need) override;
    bool isNeedClearing() const override;

    // Generates the texture first when it has no OpenGL object yet.
    void bind() override;
    void unbind() override;
    bool isBound() const { return m_bound; }

    void generate();

    void setUnit(unsigned unit);
    unsigned unit() const;
    void setFunctions(Functions* functions);
    // The own table, else that of the calling thread's registered context, else null.
    Functions* glFuncs() const;
    GLuint textureId() const;
    unsigned format() const;
    unsigned internalFormat() const;
    unsigned pixelType() const;
    void setPixelType(unsigned type);
    // The size of the storage last specified; (-1, -1) before any.
    QSize allocatedSize() const;

    void setMinMagFilter(int filter);
    void setDefaultParams();
    void resetMipMapLevel();

    void allocate(int width, int height, unsigned format, unsigned pixelType);
    // Specifies storage only for a non-zero size; the logical size changes either way.
    void allocate(int width, int height);
    void allocate(QSize const& size);

    // Re-specifies storage only when the size or pixel type changes.
    bool loadData(unsigned format, int width, int height, unsigned pixelType, void const* data);
    // False, without a call, for another pixel type or a region outside the logical size.
    bool loadSubData(unsigned format, int x, int y, int width, int height, unsigned pixelType, void const* data);

    void setFence(QSharedPointer<Fence> const& fence);
    QSharedPointer<Fence> getFence() const;
    // True without a fence.
    bool isReady() const;

private:
    Functions* m_functions = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    GLenum m_format = 0;
    GLenum m_internalFormat = 0;
    GLenum m_pixelType = GL_UNSIGNED_BYTE;
    std::uint32_t m_unit = 0;
    GLuint m_textureId = 0;
    GLenum m_target = GL_TEXTURE_2D;
    QColor m_clearColor = QColor::fromRgb(0, 0, 0, 0);
    bool m_needClearing = false;
    QSharedPointer<Fence> m_fence;
    bool m_bound = false;
    int m_allocatedWidth = -1;
    int m_allocatedHeight = -1;
};

} // namespace core::gl
