/*
 * Picks a picture's drawing format from its alpha channel and, after conversion to 32 bits, from a
 * scan of its pixels.
 */
#include "libcore/video/helpers/drawn_form.h"

namespace core::video::helpers {

bool everyPixelOpaque(QImage const& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        // Reading QRgb needs 32-bit pixels, so drawnForm converts before it scans.
        auto const* const line = reinterpret_cast<QRgb const*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

QImage drawnForm(QImage const& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The converted image may share the caller's data; relabelling detaches it first, so the
    // caller's picture keeps its format.
    if (everyPixelOpaque(premultiplied))
        premultiplied.reinterpretAsFormat(QImage::Format_RGB32);
    return premultiplied;
}

} // namespace core::video::helpers
