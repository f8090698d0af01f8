#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/metal/transitions/transition_type_factory.h"

#include <memory>

namespace core::video::metal {

class CommandQueue;
class RenderContext;
class Texture;
class TransitionType;

// Draws the scene transitions of a Vulkan render context: one render pass a frame, in the context's batch, ordered
// there with the painters' draws. The output is
// cleared to transparent black and gets one or two textured quads, as the type's object decides.
//
// Threads: the video thread only.
class TransitionRenderer : public render::ITransitionRenderer
{
public:
    // The context is not owned and outlives the renderer.
    explicit TransitionRenderer(RenderContext* context);
    ~TransitionRenderer() override;

    TransitionRenderer(TransitionRenderer const&) = delete;
    TransitionRenderer& operator=(TransitionRenderer const&) = delete;

    // The samples are texture samples of this back-end, the output one drawn into; the rect is not used. Nothing
    // is drawn, and the output keeps what it held, when a texture is missing or empty, for Random, Cut and values
    // that are not transition types, and for a type whose pipeline could not be built.
    void run(transition::Type type, std::shared_ptr<media::IVideoSample> const& output, QRect const& rect,
             std::shared_ptr<media::IVideoSample> const& incoming, std::shared_ptr<media::IVideoSample> const& outgoing,
             double progress) override;

    // All three exist and have storage of a non-zero width and height.
    static bool validateInput(Texture const* output, Texture const* incoming, Texture const* outgoing);

    // The object the last frame was drawn with; null before the first.
    TransitionType* currentType() const { return m_currentType; }

private:
    TransitionType* m_currentType = nullptr;
    TransitionTypeFactory m_typeFactory;
    std::shared_ptr<CommandQueue> m_commandQueue;
};

} // namespace core::video::metal
