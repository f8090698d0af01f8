/*
 * Draws one frame of a transition between two pictures into an output texture. A run takes the
 * textures out of the samples, prepares the program and vertex layout when the type has changed,
 * binds everything, clears the target and draws a quad once or twice. What the draw looks like is
 * left to the current type object, which supplies the program, the uniforms and the scissor
 * rectangles. The texture units are borrowed for the run and given back at its end. Construction,
 * runs and destruction need the context current.
 */
#include "libcore/video/gl/transitions/transition_renderer.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transitions/transition_type.h"
#include "libcore/video/gl/transitions/transition_type_factory.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

namespace core::gl {

namespace {

// One full-target quad as a triangle strip, position | texture position. Texture position (0, 0) lies at
// (-1, -1), the target's row 0, so a picture keeps its top row in row 0.
GLfloat const kQuad[16] = {
    1.0f, 1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.0f,
};

// Gives null for a missing sample or one of another kind, which validateInput then turns down.
Texture* textureOf(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto* const textureSample = dynamic_cast<media::TextureSample*>(sample.get());
    return textureSample ? dynamic_cast<Texture*>(textureSample->texture()) : nullptr;
}

} // namespace

TransitionRenderer::TransitionRenderer()
    : m_functions(getFunctions(QOpenGLContext::currentContext())), m_framebuffer(std::make_unique<Framebuffer>()),
      m_typeFactory(std::make_unique<TransitionTypeFactory>(m_functions))
{}

TransitionRenderer::~TransitionRenderer()
{
    clearGLResources();
}

bool TransitionRenderer::validateInput(Texture* output, Texture* incoming, Texture* outgoing)
{
    for (Texture* texture : {output, incoming, outgoing}) {
        if (!texture || texture->width() == 0 || texture->height() == 0)
            return false;
    }
    return true;
}

void TransitionRenderer::run(video::transition::Type type, std::shared_ptr<media::IVideoSample> const& outputSample,
                             QRect const&, std::shared_ptr<media::IVideoSample> const& incomingSample,
                             std::shared_ptr<media::IVideoSample> const& outgoingSample, double progress)
{
    Texture* const output = textureOf(outputSample);
    Texture* const incoming = textureOf(incomingSample);
    Texture* const outgoing = textureOf(outgoingSample);
    if (!m_functions || !validateInput(output, incoming, outgoing))
        return;

    int const previous = m_previousType;
    m_previousType = int(type);
    m_currentType = m_typeFactory->create(int(type));
    // Attribute locations can differ between programs, so the vertex layout is set up again with
    // each change of type. While the type stays the same, later frames reuse both the program and
    // the layout.
    if (previous != m_previousType) {
        m_currentType->prepareProgram();
        createVBOIfNeeded();
        createVAOIfNeeded();
        m_functions->glBindVertexArray(m_vertexArray);
        // The buffer has to stay bound here, because glVertexAttribPointer records whichever
        // buffer is bound to GL_ARRAY_BUFFER at that moment.
        resetVBO(true);
        int const position = m_currentType->vertexPositionLocation();
        int const texturePosition = m_currentType->texturePositionLocation();
        if (position >= 0 && texturePosition >= 0) {
            // A vertex is four floats, 16 bytes: the position starts at byte 0 and the texture
            // position at byte 8.
            m_functions->glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
            m_functions->glVertexAttribPointer(GLuint(texturePosition), 2, GL_FLOAT, GL_FALSE, 16,
                                               reinterpret_cast<void const*>(8));
            m_functions->glEnableVertexAttribArray(GLuint(position));
            m_functions->glEnableVertexAttribArray(GLuint(texturePosition));
        }
        m_functions->glBindVertexArray(0);
        m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (!m_currentType->isValid())
        return;

    // Set before bind, because a type may choose by progress which of the two textures it needs
    // bound.
    m_currentType->setProgress(progress);
    bind(output, incoming, outgoing);
    // Has to come before the uniforms, since types with a scissor work out their rectangles from
    // this size.
    m_currentType->setCanvasSize(output->size());
    m_framebuffer->attachTexture(output);
    m_functions->glViewport(output->size());

    m_functions->glEnable(GL_BLEND);
    // Set anew for each drawn frame, since a type may change the blend function in its second
    // pass. The factors suit premultiplied colour.
    m_functions->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_functions->glClearColor(QColor(0, 0, 0, 0));
    m_functions->glClear(GL_COLOR_BUFFER_BIT);
    bool const scissor = m_currentType->usesScissor();
    // Switched on only after the clear: glClear obeys the scissor test and would leave the rest of
    // the target uncleared.
    if (scissor)
        m_functions->glEnable(GL_SCISSOR_TEST);

    setUniformValues(incoming, outgoing, progress, 1);
    m_functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (m_currentType->isTwoPass()) {
        // Nothing is cleared between the passes, so the second picture lands on top of the first.
        setUniformValues(incoming, outgoing, progress, 2);
        m_functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    if (scissor)
        m_functions->glDisable(GL_SCISSOR_TEST);
    m_functions->glDisable(GL_BLEND);
    unbind(output, incoming, outgoing);
}

void TransitionRenderer::bind(Texture* output, Texture* incoming, Texture* outgoing)
{
    m_framebuffer->bind();
    // All three units are read before one is changed, so a texture given as both incoming and
    // outgoing still gets its own unit back.
    m_savedUnits[0] = output->unit();
    m_savedUnits[1] = incoming->unit();
    m_savedUnits[2] = outgoing->unit();
    output->setUnit(0);
    incoming->setUnit(1);
    outgoing->setUnit(2);
    m_currentType->program()->bind();
    output->bind();
    output->setDefaultParams();
    output->resetMipMapLevel();
    // The output may arrive with a size but no matching storage, and the draw needs storage to
    // land in.
    if (output->allocatedSize() != output->size())
        output->allocate(output->size());
    if (m_currentType->drawsOutgoing())
        outgoing->bind();
    if (m_currentType->drawsIncoming())
        incoming->bind();
    m_functions->glBindVertexArray(m_vertexArray);
}

void TransitionRenderer::unbind(Texture* output, Texture* incoming, Texture* outgoing)
{
    m_functions->glBindVertexArray(0);
    m_currentType->program()->release();
    m_framebuffer->unbind();
    output->unbind();
    // Progress has not changed since bind, so the textures released are the ones that were bound.
    if (m_currentType->drawsIncoming())
        incoming->unbind();
    if (m_currentType->drawsOutgoing())
        outgoing->unbind();
    output->setUnit(m_savedUnits[0]);
    incoming->setUnit(m_savedUnits[1]);
    outgoing->setUnit(m_savedUnits[2]);
}

void TransitionRenderer::setUniformValues(Texture* incoming, Texture* outgoing, double progress, int pass)
{
    m_currentType->setProgress(progress);
    m_currentType->setUniformValues(incoming, outgoing, pass);
}

void TransitionRenderer::createVBOIfNeeded()
{
    if (m_vertexBuffer == 0)
        m_functions->glGenBuffers(1, &m_vertexBuffer);
}

void TransitionRenderer::createVAOIfNeeded()
{
    if (m_vertexArray == 0)
        m_functions->glGenVertexArrays(1, &m_vertexArray);
}

void TransitionRenderer::resetVBO(bool bind)
{
    m_functions->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_functions->glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_DYNAMIC_DRAW);
    if (!bind)
        m_functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TransitionRenderer::deleteVBO()
{
    if (m_vertexBuffer != 0 && m_functions)
        m_functions->glDeleteBuffers(1, &m_vertexBuffer);
    // With the name at zero a repeated call does nothing, and createVBOIfNeeded can make a new
    // buffer.
    m_vertexBuffer = 0;
}

void TransitionRenderer::deleteVAO()
{
    if (m_vertexArray != 0 && m_functions)
        m_functions->glDeleteVertexArrays(1, &m_vertexArray);
    m_vertexArray = 0;
}

void TransitionRenderer::clearGLResources()
{
    m_framebuffer.reset();
    deleteVAO();
    deleteVBO();
    m_typeFactory.reset();
}

} // namespace core::gl
