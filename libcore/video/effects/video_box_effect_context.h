#pragma once

#include <memory>

class QImage;

namespace core::misc {
class ThreadContext;
}

namespace core::video::render {
class IContext;
}

namespace core::video::effects {

class FaceEffectContext;

// What the effects of one box draw with: the face of the current frame and the thread context of the drawing
// thread. Owned by its box, never copied or shared; used on the video thread only. The box renderer calls update(),
// setThreadContext() and setRenderContext() for every CPU frame before the box's stack draws into the same image,
// which must stay valid until the stack has drawn.
class VideoBoxEffectContext
{
public:
    VideoBoxEffectContext();
    ~VideoBoxEffectContext();
    VideoBoxEffectContext(VideoBoxEffectContext const&) = delete;
    VideoBoxEffectContext& operator=(VideoBoxEffectContext const&) = delete;

    // Hands the frame to the face context, which marks the faces of the last frame as stale.
    void update(QImage const* image);
    FaceEffectContext* faceEffectContext();
    void setThreadContext(misc::ThreadContext* context);
    misc::ThreadContext* threadContext() const;
    // Accepted and not used: the effects draw on the CPU image.
    void setRenderContext(render::IContext* context);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
