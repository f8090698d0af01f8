/*
 * Stands between the picture view and the engine: calls go down to the video core, its scene
 * collection and the mouse manager, and their signals come back up as the facade's own. The three
 * objects are looked up once, at construction, and their guards are checked before use, so without
 * an engine the queries give empty values and the commands do nothing. Scene commands share one
 * existence check. Two static helpers work on images alone and need none of this.
 */
#include "core/facade/preview.h"

#include "core/core/core.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/helpers/scaled_image.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/transition/drawing.h"

#include <QPainter>
#include <QPointer>
#include <QRectF>

namespace core::facade {

using core::video::box::ICollection;
using core::video::mouse::IMouseManager;

class Preview::Impl
{
public:
    // Each lookup goes through the object before it, so a missing video core leaves all three
    // pointers null. They are not looked up again later.
    explicit Impl(core::Core& root) : root(root)
    {
        video = root.videoCore();
        collection = video ? video->boxCollection() : nullptr;
        mouse = collection ? collection->mouseManager() : nullptr;
    }

    // Turns negative IDs away before the lookup, so the -1 that liveScene() gives for "no scene"
    // counts as unknown.
    bool knows(int sceneId) const { return collection && sceneId >= 0 && collection->boxByID(sceneId); }

    core::Core& root;
    // The engine's objects live as long as the root; the guards keep a late call off one being taken down.
    QPointer<core::video::ICore> video;
    QPointer<ICollection> collection;
    QPointer<IMouseManager> mouse;
};

Preview::Preview(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    // A queued connection copies its arguments by metatype, so the type is registered before
    // anyone can connect to cursorShapeChanged that way.
    qRegisterMetaType<core::misc::CursorShape>();
    if (d->video)
        connect(d->video.data(), &core::video::ICore::frameSizeChanged, this,
                [this](QSize const& size) { emit frameSizeChanged(size); });
    if (d->collection) {
        // Composed frames are announced from the video thread; each reaches the signal on this thread.
        connect(
            d->collection.data(), &ICollection::liveFrameRendered, this, [this] { emit liveFrameRendered(); },
            Qt::QueuedConnection);
        // No connection type is given here, unlike for the frames above: a change made on this
        // thread reaches the facade's signal at once, inside the call that caused it.
        connect(d->collection.data(), &ICollection::liveBoxChanged, this,
                [this](int id) { emit liveSceneChanged(id); });
        connect(d->collection.data(), &ICollection::previewBoxChanged, this,
                [this](int id) { emit editedSceneChanged(id); });
    }
    if (d->mouse) {
        connect(d->mouse.data(), &IMouseManager::cursorShapeChanged, this,
                [this](core::misc::CursorShape const& shape) { emit cursorShapeChanged(shape); });
        connect(d->mouse.data(), &IMouseManager::showContextMenu, this, [this] { emit contextMenuRequested(); });
    }
}

Preview::~Preview() = default;

std::shared_ptr<core::media::ImageSample> Preview::liveFrame() const
{
    return d->video ? d->video->currentLiveFrame() : nullptr;
}

QSize Preview::frameSize() const
{
    return d->video ? d->video->frameSize() : QSize();
}

QImage Preview::scaledImage(QImage const& image, QSize const& size, bool smooth)
{
    return core::video::helpers::scaledImage(image, size, smooth);
}

int Preview::liveScene() const
{
    return d->collection ? d->collection->liveBoxID() : -1;
}

int Preview::editedScene() const
{
    return d->collection ? d->collection->previewBoxID() : -1;
}

bool Preview::hasScene(int sceneId) const
{
    return d->knows(sceneId);
}

bool Preview::editScene(int sceneId)
{
    if (!d->knows(sceneId))
        return false;
    d->collection->editBoxWithID(sceneId);
    return true;
}

bool Preview::endSceneEditing()
{
    // With no live scene, liveScene() gives -1, which editScene() refuses: the result is false and
    // the collection is not touched.
    return editScene(liveScene());
}

bool Preview::takeLive(int sceneId)
{
    if (!d->knows(sceneId))
        return false;
    d->collection->transTo(sceneId);
    return true;
}

void Preview::pointerEntered()
{
    if (d->mouse)
        d->mouse->enter();
}

void Preview::pointerLeft()
{
    if (d->mouse)
        d->mouse->leave();
}

void Preview::pointerMoved(QPointF const& position, Qt::KeyboardModifiers modifiers)
{
    if (d->mouse)
        d->mouse->move(position, modifiers);
}

void Preview::pointerPressed(QPointF const& position, Qt::MouseButton button)
{
    if (!d->mouse)
        return;
    if (button == Qt::LeftButton)
        d->mouse->pressLeftButton(position);
    else if (button == Qt::RightButton)
        d->mouse->pressRightButton(position);
}

void Preview::pointerReleased(QPointF const& position, Qt::MouseButton button)
{
    if (!d->mouse)
        return;
    if (button == Qt::LeftButton)
        d->mouse->releaseLeftButton(position);
    else if (button == Qt::RightButton)
        d->mouse->releaseRightButton(position);
}

void Preview::wheelTurned(QPointF const& position, int steps, Qt::KeyboardModifiers modifiers)
{
    if (d->mouse)
        d->mouse->mouseWheel(position, steps, modifiers);
}

void Preview::endObjectEditing()
{
    // The object controller is asked for on each call instead of being kept with the guarded
    // pointers, and a null one means there is nothing to end.
    if (core::video::ObjectController* const objects = d->collection ? d->collection->objectController() : nullptr)
        objects->stopEdit();
}

QPicture Preview::sceneDecorations(int sceneId, QRectF const& target) const
{
    QPicture picture;
    core::video::box::IBox* const box = d->knows(sceneId) ? d->collection->boxByID(sceneId) : nullptr;
    if (!box || target.isEmpty())
        return picture;
    // The scene draws on the interface thread, as it did straight onto the view; the recording only keeps the
    // drawing commands, which the view plays onto itself.
    QPainter painter(&picture);
    box->drawForUser(&painter, target);
    // Ended by hand, because the painter would otherwise still be recording into the picture at
    // the moment it is returned.
    painter.end();
    return picture;
}

QImage Preview::transitionFrame(core::video::transition::Type type, double progress, QImage const& incoming,
                                QImage const& outgoing, QSize const& size, QColor const& background)
{
    // An image of empty size is null and a painter cannot open on it, so this case leaves before
    // anything is drawn.
    if (size.isEmpty())
        return QImage();
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    // The memory of a new QImage is uninitialised, so the fill has to come before the drawing. It
    // is also what remains visible wherever neither picture is drawn.
    frame.fill(background);
    // Values outside the range are drawn as its ends: 1.7 as 1 and -0.2 as 0.
    float const at = float(qBound(0.0, progress, 1.0));
    QRectF const target(frame.rect());
    QPainter painter(&frame);
    // The outgoing picture goes first so that the incoming one lies over it. Both calls get the
    // same progress and type, which keeps the two halves of the transition in step.
    core::video::transition::drawBackgroundWithTransition(&painter, target, outgoing, at, type);
    core::video::transition::drawForegroundWithTransition(&painter, target, incoming, at, type);
    painter.end();
    return frame;
}

} // namespace core::facade

#include "moc_preview.cpp"
