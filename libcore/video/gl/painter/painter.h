#pragma once

#include "libcore/video/gl/painter/sprite.h"

#include <qopengl.h>

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVector>

#include <memory>

class QColor;

namespace core::video {
struct LayerTransform;
}

namespace core::gl {

class Framebuffer;
class Functions;
class IPainterFilter;
class PainterFunction;
class PainterFunctionFrame;
class PainterFunctionNoise;
class Shader;
class Texture;

// Draws source textures into a target texture as one textured quad, placed by a layer transform, through a
// painter function or a ready shader. Colours are premultiplied and every draw blends over what the target holds.
// Used only on the thread of the context current when it was made.
class Painter
{
public:
    // The framebuffer is not owned.
    explicit Painter(Framebuffer* framebuffer);
    ~Painter();

    Painter(Painter const&) = delete;
    Painter& operator=(Painter const&) = delete;

    // The source rect is in source pixels; outRect, when given, receives the target pixels drawn over.
    void drawFrame(Texture* target, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                   video::LayerTransform const& transform, QRect* outRect = nullptr);
    void drawFrame(Texture* target, QVector<Texture*> const& sources, QRectF const& targetRect,
                   QRectF const& sourceRect, video::LayerTransform const& transform, QRect* outRect = nullptr);
    void drawFrame(Texture* target, QVector<Texture*> const& sources, QRectF const& targetRect,
                   QRectF const& sourceRect, video::LayerTransform const& transform, Shader* shader,
                   QRect* outRect = nullptr);
    // The animated noise picture into rect; the filter, when given, may supply the function or its filters.
    void drawNoise(Texture* target, QRectF const& rect, IPainterFilter* filter);

    void draw(PainterFunction* function, Texture* target, QSizeF const& resolution, QVector<Texture*> const& sources);
    void draw(PainterFunction* function, Texture* target, QSizeF const& resolution, Texture* source);
    void draw(Shader* shader, Texture* target, QVector<Texture*> const& sources);

    void clear(Texture* texture, QColor const& color);

    void createVBOIfNeeded();
    void resetVBO();
    void updateVBO(Vertex const (&vertices)[4]);
    void deleteVBO();
    void createVAOIfNeeded(int positionLocation, int textureLocation);
    void deleteVAO();

    static QRectF normalizeRect(QRectF const& rect, QSizeF const& size);
    // What drawFrame covers of the target rect for a source of that size.
    static QRectF calculateInputRect(QRectF const& targetRect, QSizeF const& sourceSize,
                                     video::LayerTransform const& transform);
    static QRectF updateRectRatio(QRectF const& rect, QSizeF const& size, Qt::AspectRatioMode mode);

    // The transform's GPU filter when it is one of this back-end's, else null.
    static IPainterFilter* painterFilter(video::LayerTransform const& transform);

    GLuint vertexBuffer() const { return m_vertexBuffer; }
    GLuint vertexArray() const { return m_vertexArray; }

private:
    // The placed sprite of a frame draw, loaded into the vertex buffer; false when nothing is to be drawn.
    bool loadFrameSprite(Texture* target, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                         video::LayerTransform const& transform, Sprite& sprite);
    void prepareTarget(Texture* target);
    static void storeOutRect(Sprite const& sprite, Texture* target, QRect* outRect);

    Functions* m_functions = nullptr;
    Framebuffer* m_framebuffer = nullptr;
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
    std::unique_ptr<PainterFunctionFrame> m_frameFunction;
    std::unique_ptr<PainterFunctionNoise> m_noiseFunction;
};

} // namespace core::gl
