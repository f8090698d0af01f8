#pragma once

class QImage;
class QPainter;
class QRectF;
class QSize;

namespace core::video::helpers {

// Draws the source part of an image into target as painter->drawImage(target, image, source) does.
//
// Qt samples a scaled image bilinearly on its generic span path, several times slower than libyuv's scaler. So a
// smooth draw of a 32-bit image at exactly half its size, its edges on whole device pixels (a 4K camera on a 1080p
// canvas, the quarters and halves of a split screen), on a QImage under a transform that only scales and moves, is
// scaled by libyuv a few rows at a time into a small buffer of the calling thread's own, each piece then laid on
// with the painter unscaled: the painter's clip, opacity and composition mode apply as they would. There Qt's
// samples are the mean of each 2 x 2 block, which libyuv keeps within a level where Qt truncates it by up to 2: the
// picture is Qt's within 3 levels. Everything else is drawn by the painter itself.
// Safe to call from several threads at once with painters of their own.
void drawScaledImage(QPainter* painter, QRectF const& target, QImage const& image, QRectF const& source);

// The whole image scaled to that size, for a view that lays the same scaled picture on many times: 32-bit images by
// libyuv, bilinearly when smooth (several times faster than the painter's smooth transform, within a few levels of
// it) and else by the nearest pixel; other formats by QImage::scaled. Null for a null image or an empty size.
QImage scaledImage(QImage const& image, QSize const& size, bool smooth);

} // namespace core::video::helpers
