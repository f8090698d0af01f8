#pragma once

#include "libcore/video/box/renderer/i_renderer.h"

#include <QColor>
#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;
class QRectF;

namespace core::media {
class ImageSample;
class TextureSample;
} // namespace core::media

namespace core::video {
class ObjectList;
}

namespace core::video::effects {
class VideoBoxEffectContext;
}

namespace core::video::blur {
class BlurArea;
}

namespace core::video::pip {
class Pip;
}

namespace core::video::render {
class IFactory;
class IImageDownloader;
} // namespace core::video::render

namespace core::video::box {
class Box;
}

namespace core::video::box::renderer {

class BlurRenderer;
class EffectContextSetter;
class ObjectsRenderer;

// Makes a box's frame on the video thread: clears a canvas (a texture on a GPU back-end, an image on the software
// one), has the Pip draw the layers into it, then runs the effect-context, blur and objects steps. A step that
// needs main memory gets the GPU canvas downloaded first. The result is always an image, double-buffered: the UI
// thread draws the last finished picture while the next is being made, and the mutex guards only the exchange of
// the buffers and the UI thread's reads of the finished one.
class BoxRenderer
{
public:
    // None of the pointers is owned; the box owns them all and outlives its renderer.
    BoxRenderer(Box* box, blur::BlurArea* blur, pip::Pip* pip, ObjectList* objects,
                effects::VideoBoxEffectContext* effectContext);
    ~BoxRenderer();

    BoxRenderer(BoxRenderer const&) = delete;
    BoxRenderer& operator=(BoxRenderer const&) = delete;

    // Video thread. The finished picture, or null for a hidden box or an empty one that may be empty. With a GPU
    // buffer count above 0 (always for a single-buffered thumbnail) the layers in it are the previous frame's.
    // On the software back-end a given output image (a frame of the collection's pool that nobody else holds) is
    // drawn into in place of the box's own canvas: the picture is then that very sample, which the box keeps for
    // its preview and never draws into again.
    std::shared_ptr<media::ImageSample> render(misc::ThreadContext* threadContext, QSize const& canvasSize,
                                               QSize const& referenceSize, render::IContext* context, bool singleBuffer,
                                               std::shared_ptr<media::ImageSample> const& output = nullptr);
    std::shared_ptr<media::IVideoSample> initializeCanvas(QSize const& size, render::IContext* context,
                                                          bool singleBuffer);
    std::vector<IRenderer*> renderers() const;
    void getLatestReadyFromGPU();
    bool downloadFrame(std::shared_ptr<media::IVideoSample>& sample, int bufferCount);
    void swapBuffers();

    // UI thread.
    void drawPreview(QPainter* painter, QRectF const& target) const;
    QSize previewSize() const;
    void drawForUser(QPainter* painter, QRectF const& rect) const;

    // Video thread only, between frames.
    std::shared_ptr<media::ImageSample>& getSecondImageBuffer();
    std::shared_ptr<media::TextureSample>& getSecondTextureBuffer();

    void setClearColor(QColor const& color);
    QRgb clearColor() const { return m_clearColor; }
    void setCanBeEmpty(bool canBeEmpty);

    static int gpuBuffersCount();
    void initializeDownloader(int count, std::shared_ptr<render::IFactory> const& factory);
    static bool isGpuAccelerated(render::IContext* context);

private:
    bool skipsRendering() const;
    void adoptCanvas(std::shared_ptr<media::ImageSample> const& output);
    void giveUpOutputFrame();

    Box* m_box;
    pip::Pip* m_pip;
    ObjectList* m_objects;
    std::unique_ptr<EffectContextSetter> m_effectContextSetter;
    std::unique_ptr<BlurRenderer> m_blurRenderer;
    std::unique_ptr<ObjectsRenderer> m_objectsRenderer;
    std::shared_ptr<render::IImageDownloader> m_downloader;
    // A standard mutex, so that the thread checker sees the ordering it makes.
    mutable std::mutex m_mutex;
    std::shared_ptr<media::ImageSample> m_firstImageBuffer;
    std::shared_ptr<media::ImageSample> m_secondImageBuffer;
    std::shared_ptr<media::TextureSample> m_firstTextureBuffer;
    std::shared_ptr<media::TextureSample> m_secondTextureBuffer;
    // Whether an image buffer is an output frame given to render rather than the box's own. Such a frame is
    // published and read by other threads once finished, so it is never drawn into again: the second buffer gives
    // it up right after the exchange. Video thread only.
    bool m_firstIsOutput = false;
    bool m_secondIsOutput = false;
    // The box's own canvas while an output frame stands in for it.
    std::shared_ptr<media::ImageSample> m_ownCanvas;
    // Written on the UI thread, read on the video thread.
    std::atomic<QRgb> m_clearColor{qRgba(0, 0, 0, 255)};
    int m_gpuBuffersCount = 0;
    std::atomic<bool> m_canBeEmpty{false};
};

} // namespace core::video::box::renderer
