#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace core::video::effects {
class DraggedArea;
}

namespace core::video::effects::vzv1 {

// A frame or image member decoded by its content. Bytes that do not decode, and pictures that claim far more
// pixels than an effect frame has, give a null image: nothing is drawn for them.
QImage decodeEffectImage(QByteArray const& bytes);

// Gives the area the proportions the image has when drawn at the scale frame width / referenceWidth on a frame of
// frameSize, in fractions of the frame. Nothing changes for an empty frame or image, or when the area has those
// proportions already.
void applyAspectRule(DraggedArea& area, QSize const& frameSize, QSize const& imageSize, double referenceWidth);

} // namespace core::video::effects::vzv1
