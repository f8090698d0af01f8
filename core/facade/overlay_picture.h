#pragma once

#include "libcore/media/image_sample.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace core::facade {

// The picture of the Overlay Mode live window: one scene's last finished picture or one camera's own, fitted into a
// rectangle of a frame that is otherwise transparent, optionally with the person's background removed (the shared
// matting engine's work; until it has come, and where none can be made, the picture keeps its background). Frames
// come from a pool of its own, so a view repainted with every composed frame allocates nothing.
//
// Made by Scenes::overlayPicture(). Interface thread only; it must not outlive the engine root.
class OverlayPicture
{
public:
    ~OverlayPicture();
    OverlayPicture(OverlayPicture const&) = delete;
    OverlayPicture& operator=(OverlayPicture const&) = delete;

    // What is drawn: a scene by ID (an ID that names no scene draws nothing), a camera by name (one that is not
    // there draws nothing), or nothing. A camera is held open only while it is shown.
    void showScene(int sceneId);
    void showCamera(QString const& name);
    void showNothing();
    int shownScene() const;
    bool showsCamera() const;

    void setBackgroundRemoved(bool removed);
    bool isBackgroundRemoved() const;

    // The composed frame's size in pixels, which a view fits its picture rectangle to.
    QSize frameSize() const;

    // A frame of that size from the pool in premultiplied ARGB: transparent white, with the source fitted into
    // `picture` and, while the background is removed, the background made transparent. Null for an empty size or
    // when the pool gives no frame. The frame goes back to the pool when the last holder lets it go.
    std::shared_ptr<core::media::ImageSample> render(QSize const& size, QRect const& picture);

private:
    friend class Scenes;
    struct Impl;
    explicit OverlayPicture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
