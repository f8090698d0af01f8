#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <qopengl.h>

#include <memory>

namespace core::gl {

class Framebuffer;
class Functions;
class Texture;
class TransitionType;
class TransitionTypeFactory;

// Draws the scene transitions into the output texture on the render thread whose context is current. Nothing is
// locked.
class TransitionRenderer : public video::render::ITransitionRenderer
{
public:
    TransitionRenderer();
    ~TransitionRenderer() override;

    TransitionRenderer(TransitionRenderer const&) = delete;
    TransitionRenderer& operator=(TransitionRenderer const&) = delete;

    // The samples are texture samples of this back-end; the rect is not used. Nothing is drawn, and the output
    // left as it was, when a texture is missing or empty or the type's program is not valid.
    void run(video::transition::Type type, std::shared_ptr<media::IVideoSample> const& output, QRect const& rect,
             std::shared_ptr<media::IVideoSample> const& incoming, std::shared_ptr<media::IVideoSample> const& outgoing,
             double progress) override;

    static bool validateInput(Texture* output, Texture* incoming, Texture* outgoing);

    // The object the last run drew with; null before the first.
    TransitionType* currentType() const { return m_currentType; }

private:
    void bind(Texture* output, Texture* incoming, Texture* outgoing);
    void unbind(Texture* output, Texture* incoming, Texture* outgoing);
    void setUniformValues(Texture* incoming, Texture* outgoing, double progress, int pass);
    void createVBOIfNeeded();
    void createVAOIfNeeded();
    void resetVBO(bool bind);
    void deleteVBO();
    void deleteVAO();
    void clearGLResources();

    Functions* m_functions = nullptr;
    std::unique_ptr<Framebuffer> m_framebuffer;
    TransitionType* m_currentType = nullptr;
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
    // A value outside the type list, so that the first run builds its program.
    int m_previousType = 18;
    unsigned m_savedUnits[3] = {0, 0, 0};
    std::unique_ptr<TransitionTypeFactory> m_typeFactory;
};

} // namespace core::gl
