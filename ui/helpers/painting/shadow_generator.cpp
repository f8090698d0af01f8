/*
 * Makes a shadow by copying the picture into a larger transparent image, blurring its alpha as a
 * separate byte mask, and writing the mask back under a single colour. The added size comes from
 * the same window width that the blur uses, so the soft edge has room on every side.
 */
#include "ui/helpers/painting/shadow_generator.h"

#include "ui/helpers/painting/mask_blur.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace ui::helpers {

QImage ShadowGenerator::generateShadow(QImage const& image, int strength, QColor const& color)
{
    strength = std::max(strength, 0);
    int const extra = extraSize(strength);
    QImage result(image.width() + extra, image.height() + extra, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels below are read.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Scaling the shape before the blur is what makes the colour's alpha the shadow's strength.
        if (color.alpha() <= 254)
            painter.setOpacity(color.alpha() / 255.0);
        // Strength 3 gives an extra of 16, so a 100 x 50 picture lands at (8, 8) in an image of
        // 116 x 66.
        painter.drawImage(QPoint(extra / 2, extra / 2), image);
    }

    int const width = result.width();
    int const height = result.height();
    // Rows padded to 4 bytes, as the blur's lines are laid out for.
    int const stride = (width + 3) / 4 * 4;
    std::vector<unsigned char> mask(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        auto const* pixels = reinterpret_cast<QRgb const*>(result.constScanLine(y));
        unsigned char* row = mask.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<unsigned char>(qAlpha(pixels[x]));
    }

    gauss_blur_mask(mask.data(), stride, width, height, strength);

    // The top byte is cleared so that the mask value can be put there with an OR. ARGB32 is not
    // premultiplied, so the colour stays whole at any alpha.
    QRgb const rgb = color.rgb() & RGB_MASK;
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(result.scanLine(y));
        unsigned char const* row = mask.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            pixels[x] = rgb | (static_cast<QRgb>(row[x]) << 24);
    }
    return result;
}

QImage ShadowGenerator::drawOverShadow(QImage const& image, int strength, QColor const& color, QPoint const& offset)
{
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QImage const shadow = generateShadow(image, strength, color);
    QPainter painter(&result);
    // The extra size is a sum of two odd widths and so even; with no offset the shape lies exactly
    // under the picture. For a width of 100 and an extra of 16 this is 49 - 57 = -8.
    painter.drawImage(QPoint((image.width() - 1) / 2 + offset.x() - (shadow.width() - 1) / 2,
                             (image.height() - 1) / 2 + offset.y() - (shadow.height() - 1) / 2),
                      shadow);
    painter.drawImage(QPoint(0, 0), image);
    return result;
}

int ShadowGenerator::extraSize(int strength)
{
    // Clamped as in generateShadow, so both agree on the size for a negative strength.
    return gauss_window_width(std::max(strength, 0));
}

} // namespace ui::helpers
