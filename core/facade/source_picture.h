#pragma once

#include "libcore/settings/types/source_type.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace core::facade {

// The source a layer plays now, as its crop editor shows it.
struct CropSourceInfo
{
    core::video::source::info::Type kind = core::video::source::info::Type::None;
    // The camera's name for a camera source; empty for other kinds.
    QString cameraName;
    // The crop, normalised to the source's frame; the whole frame when the stored one is not a usable rectangle
    // inside the frame (not finite, empty, or reaching outside 0 to 1).
    QRectF crop{0, 0, 1, 1};
    // A camera shares one crop with every layer that shows it.
    bool cropShared = false;
};

// The whole, uncropped picture of the source a layer played when it was made, for a crop editor that repaints it
// many times a second. It holds the source weakly: once the source is gone it gives no picture.
//
// Interface thread only.
class SourcePicture
{
public:
    ~SourcePicture();
    SourcePicture(SourcePicture const&) = delete;
    SourcePicture& operator=(SourcePicture const&) = delete;

    // The picture for a preview of that size in pixels, and the size of the source's frame in its own pixels; a null
    // image (and the size left alone) while the source has no frame yet. The screen kinds draw themselves at the
    // preview's size (drawnAtPreviewSize()); the other kinds give their current frame. On a GPU interface context
    // the frame is read back, waiting 10 ms at most, so that the picture may be the one of the call before.
    QImage picture(QSize const& previewSize, QSizeF* sourceSize);
    // The picture is drawn at the preview's size, the source's frame fitted into it, rather than being the frame.
    bool drawnAtPreviewSize() const;

    // Moving grey noise over the rectangle: what a preview shows where there is no picture yet.
    static void paintNoise(QPainter* painter, QRectF const& rect);

private:
    friend class Layers;
    struct Impl;
    explicit SourcePicture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
