#pragma once

class QImage;

namespace core::misc {
class ThreadContext;
}

namespace core::video::render {
class IContext;
}

namespace core::video::effects {

// What the effects of one box draw with during one video tick: the frame image and the contexts of the tick.
// Owned by its box; the pointers are not owned and stand for the current tick only.
class VideoBoxEffectContext
{
public:
    // The frame image the effects draw on for this frame.
    void update(QImage const* image);
    void setThreadContext(misc::ThreadContext* context);
    void setRenderContext(render::IContext* context);

    QImage const* image() const { return m_image; }
    misc::ThreadContext* threadContext() const { return m_threadContext; }
    render::IContext* renderContext() const { return m_renderContext; }

private:
    QImage const* m_image = nullptr;
    misc::ThreadContext* m_threadContext = nullptr;
    render::IContext* m_renderContext = nullptr;
};

} // namespace core::video::effects
