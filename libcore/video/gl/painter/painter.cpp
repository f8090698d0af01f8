/*
 * Renders textured quads into a target texture that is attached to a framebuffer. A frame or noise
 * draw first settles on a program and has it built, then makes sure the vertex buffer and vertex
 * array exist, writes the placed corners into the buffer and hands over to a draw overload, which
 * binds everything, issues the strip and restores the texture units. These draws share the one
 * buffer, so its contents belong to the draw in progress. The GL objects are made on first use,
 * through the functions of the context current at construction.
 */
#include "libcore/video/gl/painter/painter.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"
#include "libcore/video/gl/painter/painter_function.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/layer_transform.h"

#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <cmath>

namespace core::gl {

namespace {

// The quad before any frame is placed: the whole target, the picture upright.
constexpr Vertex kDefaultQuad[4] = {
    {{1, 1}, {1, 0}},
    {{-1, 1}, {0, 0}},
    {{1, -1}, {1, 1}},
    {{-1, -1}, {0, 1}},
};

// The attribute locations of programs that have no painter function to ask.
constexpr int kShaderPositionLocation = 0;
constexpr int kShaderTextureLocation = 1;

} // namespace

Painter::Painter(Framebuffer* framebuffer)
    : m_functions(getFunctions(QOpenGLContext::currentContext())), m_framebuffer(framebuffer)
{}

Painter::~Painter()
{
    // GL deletes names in whichever context is current, so the context the painter drew in has to
    // be current here.
    deleteVAO();
    deleteVBO();
}

IPainterFilter* Painter::painterFilter(video::LayerTransform const& transform)
{
    return dynamic_cast<IPainterFilter*>(transform.gpuLayerTransform);
}

void Painter::drawFrame(Texture* target, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                        video::LayerTransform const& transform, QRect* outRect)
{
    drawFrame(target, QVector<Texture*>{source}, targetRect, sourceRect, transform, outRect);
}

void Painter::drawFrame(Texture* target, QVector<Texture*> const& sources, QRectF const& targetRect,
                        QRectF const& sourceRect, video::LayerTransform const& transform, QRect* outRect)
{
    if (!target || sources.isEmpty() || !sources.first())
        return;

    // A filter can bring a whole painter function of its own, or return null and lend only its
    // fragment functions to m_frameFunction; with no filter the plain frame program is used.
    IPainterFilter* filter = painterFilter(transform);
    PainterFunction* function = filter ? filter->drawFrameFunction() : nullptr;
    if (!function) {
        if (!m_frameFunction)
            m_frameFunction = std::make_unique<PainterFunctionFrame>();
        // Set on each draw, null included, so that a filter from an earlier frame does not linger
        // in the shared function. A change of source makes the check below rebuild, so a painter
        // that alternates filtered and plain frames builds the program at each switch.
        m_frameFunction->setFragmentShaderSource(filter ? filter->fragmentShaderSource() : nullptr);
        function = m_frameFunction.get();
    }

    // The build has to come before createVAOIfNeeded, since both attribute locations are -1 until
    // a linked program has been asked for them.
    function->reInitProgramIfRequired();
    if (!function->isValid())
        return;
    createVBOIfNeeded();
    createVAOIfNeeded(function->vertexPositionLocation(), function->texturePositionLocation());

    Sprite sprite;
    // The first source alone sets the crop, size and placement; further sources are just bound as
    // textures.
    if (!loadFrameSprite(target, sources.first(), targetRect, sourceRect, transform, sprite))
        return;
    draw(function, target, targetRect.size(), sources);
    storeOutRect(sprite, target, outRect);
}

void Painter::drawFrame(Texture* target, QVector<Texture*> const& sources, QRectF const& targetRect,
                        QRectF const& sourceRect, video::LayerTransform const& transform, Shader* shader,
                        QRect* outRect)
{
    if (!target || sources.isEmpty() || !sources.first() || !shader || shader->programId() == 0)
        return;
    createVBOIfNeeded();
    createVAOIfNeeded(kShaderPositionLocation, kShaderTextureLocation);

    Sprite sprite;
    if (!loadFrameSprite(target, sources.first(), targetRect, sourceRect, transform, sprite))
        return;
    draw(shader, target, sources);
    storeOutRect(sprite, target, outRect);
}

// The factory picks the texture coordinates from crop, flips and rotation, placeSprite works out
// the position, and the corners go into the shared vertex buffer. The sprite is handed back
// because storeOutRect needs its rect after the draw. A false return leaves buffer and sprite as
// they were.
bool Painter::loadFrameSprite(Texture* target, Texture* source, QRectF const& targetRect, QRectF const& sourceRect,
                              video::LayerTransform const& transform, Sprite& sprite)
{
    if (target->width() == 0 || target->height() == 0)
        return false;

    SpriteFactory factory(source, sourceRect);
    // The factory applies flips before the rotation, so a horizontal flip with a quarter turn
    // mirrors the picture along its own width, not the screen's.
    if (transform.flipVertical)
        factory.setFlip(video::Flip::Vertical);
    if (transform.flipHorizontal)
        factory.setFlip(video::Flip::Horizontal);
    factory.setRotation(transform.rotation);
    sprite = placeSprite(factory.makeSprite(), targetRect, transform, QSizeF(target->width(), target->height()));

    // The triangle strip runs left-lower, left-upper, right-lower, right-upper.
    Vertex const strip[4] = {sprite.vertices[0], sprite.vertices[2], sprite.vertices[1], sprite.vertices[3]};
    updateVBO(strip);
    return true;
}

void Painter::storeOutRect(Sprite const& sprite, Texture* target, QRect* outRect)
{
    // placeSprite crops to the target rect, which may itself reach past the target, hence the
    // intersection. toRect rounds to the nearest pixel, not outward. A draw that returns early
    // leaves outRect untouched.
    if (outRect)
        *outRect = sprite.rect.intersected(QRectF(0, 0, target->width(), target->height())).toRect();
}

void Painter::drawNoise(Texture* target, QRectF const& rect, IPainterFilter* filter)
{
    if (!target || target->width() == 0 || target->height() == 0)
        return;

    PainterFunction* function = filter ? filter->drawNoiseFunction() : nullptr;
    if (!function) {
        if (!m_noiseFunction)
            m_noiseFunction = std::make_unique<PainterFunctionNoise>();
        m_noiseFunction->setFragmentShaderSource(filter ? filter->fragmentShaderSource() : nullptr);
        function = m_noiseFunction.get();
    }

    function->reInitProgramIfRequired();
    if (!function->isValid())
        return;
    createVBOIfNeeded();
    createVAOIfNeeded(function->vertexPositionLocation(), function->texturePositionLocation());

    // Turned half round, the noise shader sees y = 1 along the rect's top edge and 0 along its bottom edge.
    SpriteFactory factory(nullptr, rect);
    factory.setRotation(video::Rotation::Rotate180);
    // The noise fills rect as given, without fit, scale or crop, so calculateVBO is called
    // directly. A half turn does not exchange the sides, and the sprite keeps the position and
    // size of rect.
    Sprite const sprite = calculateVBO(factory.makeSprite(), QSizeF(target->width(), target->height()));
    Vertex const strip[4] = {sprite.vertices[0], sprite.vertices[2], sprite.vertices[1], sprite.vertices[3]};
    updateVBO(strip);

    // draw refuses an empty source list, so one null entry stands for no picture; its loops pass
    // over it.
    draw(function, target, rect.size(), QVector<Texture*>{nullptr});
}

void Painter::draw(PainterFunction* function, Texture* target, QSizeF const& resolution, Texture* source)
{
    draw(function, target, resolution, QVector<Texture*>{source});
}

// Must run with the framebuffer bound, as both draw overloads arrange, because the attachment and
// the clear act on the bound one. Storage is allocated before attaching, so that GL renders into
// an image of the size the viewport uses.
void Painter::prepareTarget(Texture* target)
{
    target->bind();
    target->setDefaultParams();
    target->resetMipMapLevel();
    if (target->size() != target->allocatedSize())
        target->allocate(target->size());
    m_framebuffer->attachTexture(target);
    m_functions->glViewport(target->size());

    m_functions->glEnable(GL_BLEND);
    // The premultiplied source is added whole and the target is weighted by what the source lets
    // through: a half-covered white pixel, 0.5, over 0.4 gives 0.5 + 0.4 * 0.5 = 0.7.
    m_functions->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // A pending clear is done once and its flag dropped, so the first draw starts on the clear
    // colour and later ones add to the same picture.
    if (target->isNeedClearing()) {
        m_functions->glClearColor(target->clearColor());
        m_functions->glClear(GL_COLOR_BUFFER_BIT);
        target->setNeedClearing(false);
    }
}

// Uses the vertex buffer and array as they stand, so the corners must be uploaded beforehand. Unit
// 0 goes to the target, sources take 1 upwards and the function's extra textures follow: two
// sources and one extra get 1, 2 and 3. The units of target and sources are put back at the end.
void Painter::draw(PainterFunction* function, Texture* target, QSizeF const& resolution,
                   QVector<Texture*> const& sources)
{
    if (!function || !target || !m_framebuffer || !m_functions || sources.isEmpty() || !function->program())
        return;

    unsigned const targetUnit = target->unit();
    target->setUnit(0);
    QVector<unsigned> sourceUnits;
    unsigned unit = 1;
    for (Texture* source : sources) {
        // A null source still adds an entry, to keep the indices of the restore loop in step, but
        // it uses up no unit.
        sourceUnits.append(source ? source->unit() : 0);
        if (source)
            source->setUnit(unit++);
    }

    QOpenGLShaderProgram* program = function->program();
    // Qt sets uniforms on the bound program, so this has to stay ahead of setInputTextureUnit and
    // setUniformValues.
    program->bind();
    m_framebuffer->bind();
    for (Texture* source : sources) {
        if (!source)
            continue;
        source->bind();
        source->setDefaultParams();
    }
    QVector<Texture*> const extras = function->textures();
    for (Texture* extra : extras) {
        if (!extra)
            continue;
        extra->setUnit(unit++);
        extra->bind();
    }

    prepareTarget(target);

    function->setResolution(QSize(qRound(resolution.width()), qRound(resolution.height())));
    if (auto* frame = dynamic_cast<PainterFunctionFrame*>(function)) {
        for (Texture* source : sources) {
            if (source)
                frame->setInputTextureUnit(int(source->unit()));
        }
    }
    function->setUniformValues();
    // The filter's hook runs last before the draw, with program, textures and target in place.
    // afterPaint follows once the program is released, while the framebuffer is still bound.
    function->beforePaint();

    m_functions->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_functions->glBindVertexArray(m_vertexArray);
    m_functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_functions->glBindVertexArray(0);
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    program->release();
    function->afterPaint();
    m_framebuffer->unbind();

    for (Texture* extra : extras) {
        if (extra)
            extra->unbind();
    }
    target->unbind();
    target->setUnit(targetUnit);
    for (int i = 0; i < sources.size(); ++i) {
        if (!sources[i])
            continue;
        sources[i]->unbind();
        sources[i]->setUnit(sourceUnits[i]);
    }
    m_functions->glDisable(GL_BLEND);
}

// With no painter function there is no resolution, extra texture or paint hook. The shader learns
// of each source by texture id and unit, counted from 1 with nulls left out.
void Painter::draw(Shader* shader, Texture* target, QVector<Texture*> const& sources)
{
    if (!shader || shader->programId() == 0 || !target || !m_framebuffer || !m_functions || sources.isEmpty())
        return;

    unsigned const targetUnit = target->unit();
    target->setUnit(0);

    shader->use();
    m_framebuffer->bind();
    prepareTarget(target);
    shader->bindUniformVector();

    QVector<unsigned> sourceUnits;
    unsigned unit = 1;
    for (Texture* source : sources) {
        sourceUnits.append(source ? source->unit() : 0);
        if (!source)
            continue;
        source->setUnit(unit);
        shader->bindTextureUnit(source->textureId(), unit);
        source->bind();
        source->setDefaultParams();
        ++unit;
    }

    m_functions->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_functions->glBindVertexArray(m_vertexArray);
    m_functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_functions->glBindVertexArray(0);
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_functions->glUseProgram(0);
    m_framebuffer->unbind();

    target->unbind();
    target->setUnit(targetUnit);
    for (int i = 0; i < sources.size(); ++i) {
        if (!sources[i])
            continue;
        sources[i]->unbind();
        sources[i]->setUnit(sourceUnits[i]);
    }
    m_functions->glDisable(GL_BLEND);
}

void Painter::clear(Texture* texture, QColor const& color)
{
    if (!texture || !m_framebuffer || !m_functions)
        return;
    unsigned const unit = texture->unit();
    texture->setUnit(0);
    texture->bind();
    texture->setDefaultParams();
    if (texture->size() != texture->allocatedSize())
        texture->allocate(texture->size());
    m_framebuffer->bind();
    m_framebuffer->attachTexture(texture);
    m_functions->glViewport(texture->size());
    m_functions->glClearColor(color);
    // A clear is not blended, so the old content is replaced, alpha included.
    m_functions->glClear(GL_COLOR_BUFFER_BIT);
    m_framebuffer->unbind();
    texture->unbind();
    texture->setUnit(unit);
}

void Painter::createVBOIfNeeded()
{
    if (m_vertexBuffer != 0 || !m_functions)
        return;
    m_functions->glGenBuffers(1, &m_vertexBuffer);
    resetVBO();
}

void Painter::resetVBO()
{
    updateVBO(kDefaultQuad);
}

// Packs each vertex as x, y and then the texture x, y, and replaces the whole store.
// createVAOIfNeeded describes this layout through sizeof and offsetof, so Vertex has to stay four
// packed floats in this order: a stride of 16 bytes, the texture position at byte 8.
void Painter::updateVBO(Vertex const (&vertices)[4])
{
    if (m_vertexBuffer == 0 || !m_functions)
        return;
    GLfloat data[16];
    for (int i = 0; i < 4; ++i) {
        data[i * 4 + 0] = vertices[i].position.x;
        data[i * 4 + 1] = vertices[i].position.y;
        data[i * 4 + 2] = vertices[i].texturePosition.x;
        data[i * 4 + 3] = vertices[i].texturePosition.y;
    }
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_functions->glBufferData(GL_ARRAY_BUFFER, sizeof(data), data, GL_DYNAMIC_DRAW);
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Painter::deleteVBO()
{
    if (m_vertexBuffer != 0 && m_functions)
        m_functions->glDeleteBuffers(1, &m_vertexBuffer);
    m_vertexBuffer = 0;
}

void Painter::createVAOIfNeeded(int positionLocation, int textureLocation)
{
    if (m_vertexArray != 0 || !m_functions)
        return;
    if (!m_functions->glGenVertexArrays(1, &m_vertexArray))
        return;
    m_functions->glBindVertexArray(m_vertexArray);
    // glVertexAttribPointer stores the buffer bound at that moment in the array, so
    // createVBOIfNeeded must have run and this bind must come first. After deleteVBO the array
    // would still refer to the old buffer; drop both together.
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_functions->glVertexAttribPointer(GLuint(positionLocation), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    m_functions->glVertexAttribPointer(GLuint(textureLocation), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                       reinterpret_cast<void const*>(offsetof(Vertex, texturePosition)));
    m_functions->glEnableVertexAttribArray(GLuint(positionLocation));
    m_functions->glEnableVertexAttribArray(GLuint(textureLocation));
    m_functions->glBindVertexArray(0);
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Painter::deleteVAO()
{
    if (m_vertexArray != 0 && m_functions)
        m_functions->glDeleteVertexArrays(1, &m_vertexArray);
    m_vertexArray = 0;
}

// For example, (50, 20, 100, 40) in a size of 200 by 100 becomes (0.25, 0.2, 0.5, 0.4). A size
// with a zero side gives a null rect instead of a division by zero.
QRectF Painter::normalizeRect(QRectF const& rect, QSizeF const& size)
{
    if (size.width() == 0 || size.height() == 0)
        return QRectF();
    return QRectF(rect.x() / size.width(), rect.y() / size.height(), rect.width() / size.width(),
                  rect.height() / size.height());
}

// Repeats the size, scale and anchor steps of placeSprite without its crop, so a picture scaled
// beyond the target rect yields a rect that reaches past it.
QRectF Painter::calculateInputRect(QRectF const& targetRect, QSizeF const& sourceSize,
                                   video::LayerTransform const& transform)
{
    // Adding 4 before the second modulo brings negative rotations into 0 to 3: -1 becomes 3.
    int const turns = ((static_cast<int>(transform.rotation) % 4) + 4) % 4;
    QSizeF const turned = (turns == 1 || turns == 3) ? sourceSize.transposed() : sourceSize;
    Sprite sprite;
    sprite.rect = QRectF(QPointF(0, 0), transform.scaleSize(turned, targetRect.size()) * qreal(transform.scale));
    return anchorInViewport(sprite, targetRect, transform.position).rect;
}

QRectF Painter::updateRectRatio(QRectF const& rect, QSizeF const& size, Qt::AspectRatioMode mode)
{
    // With Qt::KeepAspectRatio, a 200 by 100 size in a 100 by 100 rect at the origin scales to 100
    // by 50 and lands at (0, 25).
    QSizeF const scaled = size.scaled(rect.size(), mode);
    return QRectF(rect.x() + std::abs(rect.width() - scaled.width()) / 2,
                  rect.y() + std::abs(rect.height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

} // namespace core::gl
