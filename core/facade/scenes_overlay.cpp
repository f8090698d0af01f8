// What the Overlay Mode live window holds of the scenes: the overlay scene choice of the collection, and the picture
// the window paints (a scene's or a camera's, with the background optionally removed).

#include "core/facade/lookup_p.h"
#include "core/facade/overlay_picture.h"
#include "core/facade/scenes.h"

#include "core/core/core.h"
#include "libcore/media/camera/preview_renderer.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/portrait_matting/remove_background_effect.h"

#include <QPainter>

#include <stdexcept>

namespace core::facade {

namespace {

core::video::BoxSelection* overlaySelectionOf(core::Core& root)
{
    core::video::box::ICollection* const boxes = detail::collectionOf(root);
    return boxes ? boxes->overlayBoxSelection() : nullptr;
}

// The live window's frames: a few of its own size, reused from paint to paint.
unsigned long const overlayFramePoolSize = 10;

} // namespace

int Scenes::overlaySceneId() const
{
    core::video::BoxSelection* const selection = overlaySelectionOf(m_root);
    return selection ? selection->selectedBoxId() : -1;
}

bool Scenes::isOverlayLiveSelected() const
{
    core::video::BoxSelection* const selection = overlaySelectionOf(m_root);
    return selection && selection->isLiveSelected();
}

void Scenes::setOverlayLiveSelected(bool selected)
{
    if (core::video::BoxSelection* const selection = overlaySelectionOf(m_root))
        selection->setLiveSelected(selected);
}

void Scenes::setOverlaySceneId(int id)
{
    core::video::BoxSelection* const selection = overlaySelectionOf(m_root);
    if (!selection)
        return;
    // An ID that names no scene holds none, so that the engine never keeps a dangling choice.
    selection->setSelectedBoxId(detail::sceneOf(m_root, id) ? id : -1);
}

struct OverlayPicture::Impl
{
    core::video::ICore* video = nullptr;
    // The engine's context shared with the interface: a GPU camera frame is read back on it, and the background
    // remover uploads and downloads on it.
    std::shared_ptr<core::video::render::IContext> context;
    std::shared_ptr<core::media::VideoSamplePool> pool;
    int scene = -1;
    std::unique_ptr<core::media::camera::PreviewRenderer> camera;
    std::unique_ptr<core::video::portrait_matting::RemoveBackgroundEffect> remover;

    // A GPU context is made current before the camera renderer or the remover makes, uses or frees anything on it.
    void useContext() const
    {
        if (context && context->isGpuAccelerated())
            context->makeCurrent();
    }
};

OverlayPicture::OverlayPicture(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

OverlayPicture::~OverlayPicture()
{
    // The remover and the camera draw through the context; they go first.
    d->useContext();
    d->remover.reset();
    d->camera.reset();
}

void OverlayPicture::showScene(int sceneId)
{
    d->useContext();
    d->camera.reset();
    d->scene = sceneId;
}

void OverlayPicture::showCamera(QString const& name)
{
    d->scene = -1;
    d->useContext();
    d->camera = std::make_unique<core::media::camera::PreviewRenderer>(name, d->context);
}

void OverlayPicture::showNothing()
{
    d->useContext();
    d->camera.reset();
    d->scene = -1;
}

int OverlayPicture::shownScene() const
{
    return d->scene;
}

bool OverlayPicture::showsCamera() const
{
    return d->camera != nullptr;
}

void OverlayPicture::setBackgroundRemoved(bool removed)
{
    d->useContext();
    if (!removed) {
        d->remover.reset();
        return;
    }
    if (d->remover)
        return;
    try {
        d->remover =
            std::make_unique<core::video::portrait_matting::RemoveBackgroundEffect>(d->video, d->context.get());
    } catch (std::exception const&) {
        // Without a video core there is nothing to remove the background with; the picture keeps it.
        d->remover.reset();
    }
}

bool OverlayPicture::isBackgroundRemoved() const
{
    return d->remover != nullptr;
}

QSize OverlayPicture::frameSize() const
{
    return d->video ? d->video->frameSize() : QSize();
}

std::shared_ptr<core::media::ImageSample> OverlayPicture::render(QSize const& size, QRect const& picture)
{
    if (size.isEmpty() || !d->pool)
        return nullptr;
    std::shared_ptr<core::media::IVideoSample> const sample =
        d->pool->getSampleOfSize(size, core::media::PixelFormat::ARGB32_Premultiplied);
    std::shared_ptr<core::media::ImageSample> const frame = std::dynamic_pointer_cast<core::media::ImageSample>(sample);
    if (!frame || frame->image().isNull())
        return nullptr;
    QImage& image = frame->image();
    image.fill(QColor(255, 255, 255, 0));
    // A GPU frame of a camera is read back, and the remover works, on the interface's context.
    if (d->camera || d->remover)
        d->useContext();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (d->camera) {
            d->camera->draw(painter, picture);
        } else if (core::video::box::ICollection* const boxes = d->video ? d->video->boxCollection() : nullptr) {
            if (core::video::box::IBox* const box = d->scene >= 0 ? boxes->boxByID(d->scene) : nullptr)
                box->drawPreview(&painter, QRectF(picture));
        }
    }
    if (d->remover)
        d->remover->apply(frame, picture, image);
    return frame;
}

std::unique_ptr<OverlayPicture> Scenes::overlayPicture() const
{
    core::video::ICore* const video = m_root.videoCore();
    if (!video)
        return nullptr;
    auto impl = std::make_unique<OverlayPicture::Impl>();
    impl->video = video;
    // The engine owns the context and outlives every view; the shared pointer only hands it on.
    impl->context =
        std::shared_ptr<core::video::render::IContext>(video->uiContext(), [](core::video::render::IContext*) {});
    if (std::shared_ptr<core::video::render::IFactory> const factory =
            impl->context ? impl->context->factory() : nullptr)
        impl->pool = factory->createSamplePool(core::media::VideoSampleType::Image, overlayFramePoolSize);
    return std::unique_ptr<OverlayPicture>(new OverlayPicture(std::move(impl)));
}

} // namespace core::facade
