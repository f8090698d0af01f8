#pragma once

#include "libcore/media/image_sample.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/transition/type.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <Qt>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to the composed picture and what is done over it: the live frame and its size, which scene is
// live and which one is edited, the pointer and the wheel over the picture (in picture-relative positions, (0, 0) at
// its top-left corner and (1, 1) at its bottom-right), the cursor the engine asks for and its context menu request.
//
// Interface thread only; the engine's frame notices, which come from the video thread, reach the signals queued.
class Preview : public QObject
{
    Q_OBJECT

public:
    explicit Preview(core::Core& root, QObject* parent = nullptr);
    ~Preview() override;

    // The last composed live frame; null before the first. Holding it keeps the engine's pool from handing the same
    // sample out again meanwhile.
    std::shared_ptr<core::media::ImageSample> liveFrame() const;
    // The composed frame's size in pixels; empty without an engine.
    QSize frameSize() const;
    // A frame's picture scaled to that size the way the engine scales pictures for a view that lays the same one on
    // many times (bilinear when smooth, else the nearest pixel); null for a null image or an empty size.
    static QImage scaledImage(QImage const& image, QSize const& size, bool smooth);

    // The collection's ID of the live scene, and of the scene being edited (the live one when no other is); -1 for
    // none.
    int liveScene() const;
    int editedScene() const;
    // Whether a scene of that ID exists, for a view that names one and may outlive it.
    bool hasScene(int sceneId) const;
    // Opens the scene in the edit view; false for an unknown scene.
    bool editScene(int sceneId);
    // Ends the edit view: the live scene is the edited one again.
    bool endSceneEditing();
    // Takes the scene live with the current transition; false for an unknown scene.
    bool takeLive(int sceneId);

    // The pointer over the picture, handed to the engine's mouse manager.
    void pointerEntered();
    void pointerLeft();
    void pointerMoved(QPointF const& position, Qt::KeyboardModifiers modifiers);
    // The left and the right button; the others reach nothing.
    void pointerPressed(QPointF const& position, Qt::MouseButton button);
    void pointerReleased(QPointF const& position, Qt::MouseButton button);
    // Steps in degrees of turn, positive away from the user.
    void wheelTurned(QPointF const& position, int steps, Qt::KeyboardModifiers modifiers);
    // Ends the editing of the selected layer or overlay object (a click off the picture).
    void endObjectEditing();

    // For the views that draw a scene large: what the scene draws for the user over its picture (the frames and
    // handles of its layers and overlay objects, the marks of its sources), recorded for that target rectangle in
    // the view's coordinates, to be played onto the view; an empty picture for an unknown scene.
    QPicture sceneDecorations(int sceneId, QRectF const& target) const;
    // A transition type's preview: its frames drawn as the engine draws a transition without the GPU.
    // The frame of that size at progress 0 to 1 (kept inside): the background colour, the outgoing picture and the
    // incoming one over it, both scaled to the frame. Random and values that are not transition types show the
    // background only; an empty size gives a null image. Any thread: it touches no engine object.
    static QImage transitionFrame(core::video::transition::Type type, double progress, QImage const& incoming,
                                  QImage const& outgoing, QSize const& size, QColor const& background);

signals:
    // A live frame was composed; several pending ones are not merged here.
    void liveFrameRendered();
    void frameSizeChanged(QSize size);
    void liveSceneChanged(int sceneId);
    void editedSceneChanged(int sceneId);
    void cursorShapeChanged(core::misc::CursorShape shape);
    // The engine asks for the context menu of what the pointer is over (the selected layer, or the empty picture).
    void contextMenuRequested();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::misc::CursorShape)
