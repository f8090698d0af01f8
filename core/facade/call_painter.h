#pragma once

#include "core/facade/calls.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace core::facade {

// Draws a call window's pictures offscreen on the Vulkan back-end and reads each one back into a QImage, for a
// widget that paints it with QPainter: on X11 no widget can lie over a native Vulkan surface, so the call renderer
// of that back-end shows what this painter read back, with its control bar as an ordinary child widget.
//
// Its two pipelines (the engine's quad vertex function with its frame sampling function, and with its noise
// function) are made once, when the painter is made; a failure is logged once, at error level, under the log name,
// and such a painter draws nothing. Each draw clears a target of its own to the clear colour, draws the items in
// list order (frames only when they are textures of the Vulkan back-end; the noise with a fresh random value for
// each item), copies the target into a staging buffer and commits; when the GPU has finished, the back-end's
// completion thread copies the staging buffer into the read-back picture under the painter's lock, and
// pictureReady() follows on the interface thread.
//
// Threads: made, drawn and destroyed on the interface thread; picture() on any. The lock is held only to copy a
// finished picture in or out (and to take a staging buffer); never while recording, committing or waiting. Once the
// destructor has begun, no finished draw touches the painter or emits a signal: the draws still in flight complete
// on their own, holding only what they drew with.
class CallPainter : public QObject
{
    Q_OBJECT

public:
    ~CallPainter() override;

    // Both pipelines exist.
    bool isReady() const;

    // Draws the items into a picture of size × scale pixels: size is the widget's size in the items' coordinates
    // (logical pixels, origin top-left), scale its device pixel ratio. false when nothing was committed: not
    // ready, an empty size or list (the last picture stays), three draws still in flight (this one is dropped), or
    // the target or staging memory could not be made.
    bool draw(QSize const& size, QList<CallPictureItem> const& items, QColor const& clear, qreal scale = 1.0);

    // The last picture read back, premultiplied ARGB32 of the size drawn; null before the first has come back.
    QImage picture() const;

signals:
    // A newer picture was read back; queued to the interface thread.
    void pictureReady();

private:
    friend class CallPainterAccess;
    class Impl;
    explicit CallPainter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
