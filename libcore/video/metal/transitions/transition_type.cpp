/*
 * Supplies the shader names, pipeline and per-pass encoder settings of the transitions. init()
 * builds the pipeline once; then, for a frame, the renderer sets the progress and the canvas size,
 * and calls setUniformValues() before the draw of each pass. Single-pass types hand their pictures
 * and the progress to the fragment shader. Two-pass types bind one picture a pass and express the
 * progress through a matrix or a scissor rectangle instead, computed by transition_geometry.
 */
#include "libcore/video/metal/transitions/transition_type.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/pipeline.h"

#include <array>

namespace core::video::metal {

namespace {

QString const kPassVertices = QStringLiteral("passVerticesShader");
QString const kTransformVertices = QStringLiteral("transformVerticesShader");
QString const kCrossfade = QStringLiteral("crossfadeShader");
QString const kThroughColor = QStringLiteral("transitionThroughColorShader");
QString const kSampling = QStringLiteral("transitionSamplingShader");

} // namespace

TransitionType::TransitionType(RenderContext* context) : m_context(context) {}

TransitionType::~TransitionType() = default;

// Read together with isTwoPass(): two pictures in a single pass are bound side by side. The
// two-pass types inherit this 2 as well, but bind one picture at a time in their own
// setUniformValues().
int TransitionType::textureCount() const
{
    return 2;
}

bool TransitionType::drawsOutgoing() const
{
    return true;
}

bool TransitionType::drawsIncoming() const
{
    return true;
}

bool TransitionType::isTwoPass() const
{
    return false;
}

bool TransitionType::usesScissor() const
{
    return false;
}

void TransitionType::bindTexture(platform::metal::RenderEncoder& encoder, unsigned index, Texture* texture)
{
    // Without storage no call is made, so the slot is not changed. The renderer turns such
    // textures away in validateInput() before it records anything.
    if (texture && texture->nativeTexture())
        encoder.setFragmentTexture(index, texture->nativeTexture());
}

void TransitionType::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                                      int)
{
    // The crossfade takes the first branch, with the outgoing picture in slot 0 and the incoming
    // one in slot 1; the order is what tells the shader which is which. A type with one texture
    // gets it in slot 0, chosen by drawsOutgoing() and drawsIncoming(). The pass number plays no
    // part.
    if (textureCount() == 2 && !isTwoPass()) {
        bindTexture(encoder, 0, outgoing);
        bindTexture(encoder, 1, incoming);
    } else if (drawsOutgoing()) {
        bindTexture(encoder, 0, outgoing);
    } else if (drawsIncoming()) {
        bindTexture(encoder, 0, incoming);
    }
    encoder.setFragmentBytes(0, &m_progress, sizeof(m_progress));
}

void TransitionType::init()
{
    // Cleared first, so that each early return below leaves the type invalid and without a
    // pipeline, even if an earlier init() had succeeded. The renderer checks isValid() before it
    // uses the pipeline.
    m_valid = false;
    m_pipeline.reset();
    Library* const library = m_context && m_context->engine() ? m_context->engine()->library() : nullptr;
    if (!library) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "Failure to initialize a transition: no shader library";
        return;
    }
    // The library logs a function it does not hold.
    platform::metal::ShaderFunction const vertex = library->function(vertexShaderName());
    platform::metal::ShaderFunction const fragment = library->function(fragmentShaderName());
    if (!vertex || !fragment)
        return;
    QString why;
    // The context can be used here without another test: a null one gave no library and has
    // already returned above.
    m_pipeline = platform::metal::RenderPipeline::create(m_context->device(), vertex, fragment,
                                                         platform::metal::Blending::PremultipliedOver, &why);
    if (!m_pipeline) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "Failure to initialize a transition (" << vertexShaderName() << ", " << fragmentShaderName()
            << "): " << why;
        return;
    }
    m_valid = true;
}

void TransitionType::setProgress(double progress)
{
    // Must come before setUniformValues(), which derives the matrices, the scissor rectangles and
    // the choice of picture from this value.
    m_progress = float(progress);
}

void TransitionType::setCanvasSize(QSize const& size)
{
    // The split and the wipe cut their rectangles from this size, in pixels, so it has to be that
    // of the output before their first pass is set up.
    m_canvasSize = size;
}

// Crossfade

QString TransitionTypeCrossfade::vertexShaderName() const
{
    return kPassVertices;
}

QString TransitionTypeCrossfade::fragmentShaderName() const
{
    return kCrossfade;
}

// Through a colour

int TransitionTypeThroughColor::textureCount() const
{
    return 1;
}

bool TransitionTypeThroughColor::drawsOutgoing() const
{
    // The complement of drawsIncoming(), so one picture is drawn at a time; at exactly 0.5 it is
    // already the incoming one.
    return m_progress < 0.5f;
}

bool TransitionTypeThroughColor::drawsIncoming() const
{
    return m_progress >= 0.5f;
}

void TransitionTypeThroughColor::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming,
                                                  Texture* outgoing, int pass)
{
    // The base binds the picture and puts the progress at fragment index 0; the colour follows at
    // index 1 as four floats, red, green, blue and alpha, each from 0 to 1.
    TransitionType::setUniformValues(encoder, incoming, outgoing, pass);
    std::array<float, 4> const colour = {float(m_color.redF()), float(m_color.greenF()), float(m_color.blueF()),
                                         float(m_color.alphaF())};
    encoder.setFragmentBytes(1, colour.data(), sizeof(colour));
}

QString TransitionTypeThroughColor::vertexShaderName() const
{
    return kPassVertices;
}

QString TransitionTypeThroughColor::fragmentShaderName() const
{
    return kThroughColor;
}

void TransitionTypeThroughColor::setTransitionColor(QColor const& color)
{
    m_color = color;
}

// Flow

bool TransitionTypeFlow::isTwoPass() const
{
    return true;
}

void TransitionTypeFlow::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming,
                                          Texture* outgoing, int pass)
{
    bindTexture(encoder, 0, pass == 1 ? outgoing : incoming);
    // Worked out again for each pass, since the two pictures move differently. It goes to vertex
    // index 1 because the renderer keeps the quad at index 0.
    m_matrix = transition_geometry::flowMatrix(m_progress, pass, m_isHorizontal);
    encoder.setVertexBytes(1, &m_matrix, sizeof(m_matrix));
}

QString TransitionTypeFlow::vertexShaderName() const
{
    return kTransformVertices;
}

QString TransitionTypeFlow::fragmentShaderName() const
{
    return kSampling;
}

void TransitionTypeFlow::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

// Popup

bool TransitionTypePopup::isTwoPass() const
{
    return true;
}

void TransitionTypePopup::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming,
                                           Texture* outgoing, int pass)
{
    bindTexture(encoder, 0, pass == 1 ? outgoing : incoming);
    // At progress 0 the outgoing picture has scale 1 and the incoming one scale 0; towards 1 they
    // change places.
    m_matrix = transition_geometry::popupMatrix(m_progress, pass, m_type);
    encoder.setVertexBytes(1, &m_matrix, sizeof(m_matrix));
}

QString TransitionTypePopup::vertexShaderName() const
{
    return kTransformVertices;
}

QString TransitionTypePopup::fragmentShaderName() const
{
    return kSampling;
}

void TransitionTypePopup::setType(int type)
{
    // Stored unchecked: popupCornerOffset() treats any value other than 7 to 10 as the centre,
    // which is how 11 gets its place.
    m_type = type;
}

// Split

bool TransitionTypeSplit::isTwoPass() const
{
    return true;
}

bool TransitionTypeSplit::usesScissor() const
{
    return true;
}

void TransitionTypeSplit::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming,
                                           Texture* outgoing, int pass)
{
    // Outwards the incoming picture opens over the outgoing one; inwards the outgoing one closes over the incoming.
    bool const outgoingFirst = m_isOutDirection;
    // Pass 1 fills the canvas and pass 2 draws the band over it. Outwards that is outgoing, then
    // incoming; inwards the comparison flips both, so the incoming picture lies beneath and the
    // outgoing one is the shrinking band.
    bindTexture(encoder, 0, (pass == 1) == outgoingFirst ? outgoing : incoming);
    encoder.setScissor(
        transition_geometry::splitScissor(m_canvasSize, m_progress, pass, m_isHorizontal, m_isOutDirection));
}

QString TransitionTypeSplit::vertexShaderName() const
{
    return kPassVertices;
}

QString TransitionTypeSplit::fragmentShaderName() const
{
    return kSampling;
}

void TransitionTypeSplit::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

void TransitionTypeSplit::setIsOutDirection(bool out)
{
    m_isOutDirection = out;
}

void TransitionTypeSplit::setType(int type)
{
    // Without this test any other value would clear both flags below. The four values give 12
    // horizontal outwards, 13 vertical outwards, 14 horizontal inwards and 15 vertical inwards.
    if (type < 12 || type > 15)
        return;
    m_isHorizontal = type == 12 || type == 14;
    m_isOutDirection = type == 12 || type == 13;
}

// Wipe

bool TransitionTypeWipe::isTwoPass() const
{
    return true;
}

bool TransitionTypeWipe::usesScissor() const
{
    return true;
}

void TransitionTypeWipe::setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming,
                                          Texture* outgoing, int pass)
{
    bindTexture(encoder, 0, pass == 1 ? outgoing : incoming);
    // The two rectangles do not overlap, so neither picture is blended over the other, unlike the
    // split, where the band lies on top of a full picture.
    encoder.setScissor(transition_geometry::wipeScissor(m_canvasSize, m_progress, pass, m_isHorizontal));
}

QString TransitionTypeWipe::vertexShaderName() const
{
    return kPassVertices;
}

QString TransitionTypeWipe::fragmentShaderName() const
{
    return kSampling;
}

void TransitionTypeWipe::setIsHorizontal(bool horizontal)
{
    m_isHorizontal = horizontal;
}

} // namespace core::video::metal
