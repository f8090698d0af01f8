#include "libcore/video/metal/transitions/transition_renderer.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/metal/transitions/transition_type.h"
#include "platform/metal/command_buffer.h"

#include <array>

namespace core::video::metal {

namespace {

// A vertex of the quad as the vertex shaders read it, in clip space with y up; v of the texture runs downwards.
struct TransitionVertex
{
    float position[2];
    float textureCoordinate[2];
};
static_assert(sizeof(TransitionVertex) * 4 == 64, "the vertex shaders read four vertices of 16 bytes");

// The whole canvas as a triangle strip: top right, top left, bottom right, bottom left.
TransitionVertex const kTransitionQuad[4] = {
    {{1.0f, 1.0f}, {1.0f, 0.0f}},
    {{-1.0f, 1.0f}, {0.0f, 0.0f}},
    {{1.0f, -1.0f}, {1.0f, 1.0f}},
    {{-1.0f, -1.0f}, {0.0f, 1.0f}},
};

Texture* textureOf(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto* const textureSample = dynamic_cast<media::TextureSample*>(sample.get());
    return textureSample ? metalTexture(textureSample->texture()) : nullptr;
}

} // namespace

TransitionRenderer::TransitionRenderer(RenderContext* context)
    : m_typeFactory(context), m_commandQueue(context ? context->commandQueue() : nullptr)
{}

TransitionRenderer::~TransitionRenderer() = default;

bool TransitionRenderer::validateInput(Texture const* output, Texture const* incoming, Texture const* outgoing)
{
    for (Texture const* texture : {output, incoming, outgoing}) {
        if (!texture || !texture->nativeTexture() || texture->width() == 0 || texture->height() == 0)
            return false;
    }
    return true;
}

void TransitionRenderer::run(transition::Type type, std::shared_ptr<media::IVideoSample> const& outputSample,
                             QRect const&, std::shared_ptr<media::IVideoSample> const& incomingSample,
                             std::shared_ptr<media::IVideoSample> const& outgoingSample, double progress)
{
    Texture* const output = textureOf(outputSample);
    Texture* const incoming = textureOf(incomingSample);
    Texture* const outgoing = textureOf(outgoingSample);
    // A texture that is only sampled cannot be drawn into.
    if (!validateInput(output, incoming, outgoing) || !output->isRenderTarget() || !m_commandQueue)
        return;

    TransitionType* const instance = m_typeFactory.create(int(type));
    if (!instance || !instance->isValid())
        return;
    m_currentType = instance;
    instance->setProgress(progress);

    // Into the context's batch, in a pass of its own that clears the output.
    platform::metal::CommandBatch::Recording recording = m_commandQueue->batch().record();
    platform::metal::RenderEncoder& encoder =
        recording.renderInto(output->nativeTexture(), std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f});
    encoder.setPipeline(instance->pipeline());
    instance->setCanvasSize(output->size());
    encoder.setVertexBytes(0, kTransitionQuad, sizeof(kTransitionQuad));

    instance->setUniformValues(encoder, incoming, outgoing, 1);
    encoder.drawTriangleStrip(4);
    if (instance->isTwoPass()) {
        instance->setUniformValues(encoder, incoming, outgoing, 2);
        encoder.drawTriangleStrip(4);
    }
}

} // namespace core::video::metal
