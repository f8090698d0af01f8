/*
 * Drives the pipeline and shader bytes of one quad draw. A derived function supplies the two
 * shader names; initProgram turns them into a blending pipeline, and replacingPipeline builds a
 * second one without blending on demand. For a draw, setUniformValues hands over what the shaders
 * read and encodeDrawing adds the vertices and the draw call. With a fragment-shader source, the
 * source picks the variant and writes its own bytes; otherwise fixed neutral values are used.
 */
#include "libcore/video/metal/painter/painter_function.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/painter/i_fragment_shader.h"
#include "libcore/video/metal/render_engine.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/pipeline.h"

#include <QTime>

#include <cstdlib>

namespace core::video::metal {

namespace {

// The fragment bytes of the painter's own functions: full opacity and a palette that changes nothing.
constexpr float kFullOpacity = 1.0f;
// A const object without an initialiser, so its values are the defaults that VideoLayerPalette
// gives its members.
VideoLayerPalette const kNeutralPalette;

} // namespace

// Builds nothing yet: the shader names come from pure virtual methods, which cannot be called
// while the base is under construction.
PainterFunction::PainterFunction(RenderContext* context, IFragmentShader* source) : m_context(context), m_source(source)
{}

PainterFunction::~PainterFunction() = default;

void PainterFunction::initProgram()
{
    // All state is cleared first, so each early return below leaves the function invalid and
    // without a pipeline.
    m_valid = false;
    m_pipeline.reset();
    m_replacingPipeline.reset();
    m_replacingRefused = false;
    RenderEngine* const engine = m_context ? m_context->engine() : nullptr;
    Library* const library = engine ? engine->library() : nullptr;
    if (!library)
        return;
    QString const vertexName = vertexShaderName();
    QString const fragmentName = fragmentShaderName();
    // The library logs a function it does not have.
    platform::metal::ShaderFunction const vertex = library->function(vertexName);
    platform::metal::ShaderFunction const fragment = library->function(fragmentName);
    if (!vertex || !fragment)
        return;
    QString why;
    m_pipeline = platform::metal::RenderPipeline::create(engine->device(), vertex, fragment,
                                                         platform::metal::Blending::PremultipliedOver, &why);
    if (!m_pipeline) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "Failure to build the render pipeline of " << vertexName << " and " << fragmentName << ": " << why;
        return;
    }
    m_valid = true;
}

bool PainterFunction::reInitProgramIfRequired()
{
    // The flag is dropped before the build. A failed build is still tried again on the next call,
    // because m_pipeline stays null. The result true says only that a build was attempted;
    // isValid() tells whether it worked.
    if (m_needsReinit) {
        m_needsReinit = false;
        deinitProgram();
    }
    if (m_pipeline)
        return false;
    initProgram();
    return true;
}

void PainterFunction::deinitProgram()
{
    m_pipeline.reset();
    m_replacingPipeline.reset();
    // Forgetting the refusal lets the next pipeline, perhaps of another shader variant, try its
    // replacing form again.
    m_replacingRefused = false;
    m_valid = false;
}

std::shared_ptr<platform::metal::RenderPipeline> const& PainterFunction::replacingPipeline()
{
    // Three cases end here: already built, already refused, or no blending pipeline yet. The last
    // returns the null m_pipeline without recording a refusal, so a later call can still build.
    if (m_replacingPipeline || m_replacingRefused || !m_pipeline)
        return m_replacingPipeline ? m_replacingPipeline : m_pipeline;
    RenderEngine* const engine = m_context ? m_context->engine() : nullptr;
    Library* const library = engine ? engine->library() : nullptr;
    platform::metal::ShaderFunction const vertex =
        library ? library->function(vertexShaderName()) : platform::metal::ShaderFunction{};
    platform::metal::ShaderFunction const fragment =
        library ? library->function(fragmentShaderName()) : platform::metal::ShaderFunction{};
    QString why;
    if (vertex && fragment) {
        m_replacingPipeline = platform::metal::RenderPipeline::create(engine->device(), vertex, fragment,
                                                                      platform::metal::Blending::None, &why);
    }
    if (!m_replacingPipeline) {
        // Remembered so that a failed build is neither repeated nor logged at every draw; missing
        // shader functions count as a refusal too.
        m_replacingRefused = true;
        VZ_LOG(P7::Debug, vz::log::Channel::Vulkan)
            << "The pipeline of " << fragmentShaderName() << " without blending cannot be built, so it blends: " << why;
        return m_pipeline;
    }
    return m_replacingPipeline;
}

void PainterFunction::encodeDrawing(platform::metal::RenderEncoder& encoder, QRectF const& quad,
                                    QRectF const& textureRect, QRectF* bounds)
{
    QuadVertices const vertices = quadVertices(quad, textureRect);
    encoder.setVertexBytes(0, vertices.data(), sizeof(vertices));
    // Four vertices in strip order make two triangles that share the diagonal of the quad.
    encoder.drawTriangleStrip(4);
    if (bounds)
        *bounds = quad;
}

// ---- frames ----

void PainterFunctionFrame::setUniformValues(platform::metal::RenderEncoder& encoder)
{
    // Vertex index 0 belongs to the vertices that encodeDrawing sets, so the matrix goes to index
    // 1. setParameters must have run before this, or the matrix of the previous draw is used.
    encoder.setVertexBytes(1, &m_matrix, sizeof(m_matrix));
    if (m_source) {
        m_source->setUniformValues(encoder, 0, targetSize(), false);
        return;
    }
    encoder.setFragmentBytes(0, &kFullOpacity, sizeof(kFullOpacity));
    encoder.setFragmentBytes(1, &kNeutralPalette, sizeof(kNeutralPalette));
}

void PainterFunctionFrame::encodeDrawing(platform::metal::RenderEncoder& encoder, QRectF const& quad,
                                         QRectF const& textureRect, QRectF* bounds)
{
    // The base would report the quad as given, so it gets no bounds; they are worked out from the
    // matrix instead.
    PainterFunction::encodeDrawing(encoder, quad, textureRect, nullptr);
    if (bounds)
        *bounds = frameBounds(m_matrix, quad);
}

QString PainterFunctionFrame::vertexShaderName() const
{
    return QStringLiteral("transformVerticesShader");
}

QString PainterFunctionFrame::fragmentShaderName() const
{
    if (!m_source)
        return frameFragmentShaderName(false, false, false, false, 0, false);
    return frameFragmentShaderName(true, m_source->usePalette(), m_source->useRoundedCorners(),
                                   m_source->useChromaKey(), m_source->chromaKeyAlgorithm(),
                                   m_source->chromaKeyShrinks());
}

bool PainterFunctionFrame::keepsOpacity() const
{
    // Rounded corners, a key or an opacity below 1 can each make fragments see-through, and then
    // the blending pipeline is needed.
    return !m_source || (!m_source->useRoundedCorners() && !m_source->useChromaKey() && m_source->opacity() >= 1.0f);
}

void PainterFunctionFrame::setParameters(Parameters const& parameters)
{
    m_matrix = frameMatrix(parameters.targetRect, parameters.sourceRect, parameters.transform);
}

// ---- noise ----

void PainterFunctionNoise::setUniformValues(platform::metal::RenderEncoder& encoder)
{
    NoiseParameters parameters;
    // rand() runs to RAND_MAX, 2^31 - 1 here: a value in [0, 1), new at every draw.
    parameters.random = float(double(std::rand()) / 2147483648.0);
    parameters.glow = 0.15f;
    parameters.progress = getProgress();
    encoder.setFragmentBytes(0, &parameters, sizeof(parameters));
    if (m_source) {
        // The source's bytes start at index 1 here, not 0 as for frames, because the noise
        // parameters take index 0.
        m_source->setUniformValues(encoder, 1, targetSize(), true);
        return;
    }
    encoder.setFragmentBytes(1, &kFullOpacity, sizeof(kFullOpacity));
}

QString PainterFunctionNoise::vertexShaderName() const
{
    return QStringLiteral("passVerticesShader");
}

QString PainterFunctionNoise::fragmentShaderName() const
{
    if (!m_source)
        return noiseFragmentShaderName(false, false, false);
    return noiseFragmentShaderName(true, m_source->usePalette(), m_source->useRoundedCorners());
}

float PainterFunctionNoise::getProgress()
{
    QTime const now = QTime::currentTime();
    // The value runs from 0 to 59999. A minute holds exactly twenty periods of 3000 ms, so the
    // sweep does not jump when the seconds wrap to 0.
    return noiseProgressAt(now.second() * 1000 + now.msec());
}

} // namespace core::video::metal
