#include "ui/helpers/painting/shadow_box.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui::helpers {

namespace {

struct BoxWidths
{
    int first = 1;
    int second = 1;
};

// Two successive box filters of these odd widths come close to a Gaussian of the sigma.
BoxWidths gaussBoxes(int sigma)
{
    int const ideal = static_cast<int>(std::floor(std::sqrt(12.0 * sigma * sigma / 2 + 1)));
    int const lower = ideal % 2 == 1 ? ideal : ideal - 1;
    int const upper = lower + 2;
    int const m = (12 * sigma * sigma - 2 * lower * lower - 8 * lower - 6) / (-4 * lower - 4);
    return BoxWidths{m > 0 ? lower : upper, m >= 2 ? lower : upper};
}

int gaussWindowWidth(int sigma)
{
    BoxWidths const boxes = gaussBoxes(sigma);
    return boxes.first + boxes.second;
}

// The mean of each sample's neighbours within the radius; near the ends the window is shorter, not padded.
void blurLine(std::vector<unsigned char> const& in, unsigned char* out, int step, int radius)
{
    int const n = static_cast<int>(in.size());
    int sum = 0;
    int count = 0;
    for (int i = 0; i < std::min(radius, n); ++i) {
        sum += in[i];
        ++count;
    }
    for (int i = 0; i < n; ++i) {
        if (i + radius < n) {
            sum += in[i + radius];
            ++count;
        }
        if (i - radius - 1 >= 0) {
            sum -= in[i - radius - 1];
            --count;
        }
        out[i * step] = static_cast<unsigned char>(sum / count);
    }
}

void boxBlurMask(unsigned char* data, int stride, int width, int height, int radius)
{
    int const rowRadius = std::min(radius, (width - 1) / 2);
    if (rowRadius > 0) {
        std::vector<unsigned char> line(width);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = data + y * stride;
            std::copy(row, row + width, line.begin());
            blurLine(line, row, 1, rowRadius);
        }
    }
    int const columnRadius = std::min(radius, (height - 1) / 2);
    if (columnRadius > 0) {
        std::vector<unsigned char> line(height);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[y] = data[y * stride + x];
            blurLine(line, data + x, stride, columnRadius);
        }
    }
}

void gaussBlurMask(unsigned char* data, int stride, int width, int height, int sigma)
{
    if (sigma <= 0)
        return;
    BoxWidths const boxes = gaussBoxes(sigma);
    boxBlurMask(data, stride, width, height, (boxes.first - 1) / 2);
    boxBlurMask(data, stride, width, height, (boxes.second - 1) / 2);
}

// The image's shape (its alpha) blurred and coloured, grown by the blur's window with the shape in the middle.
QImage generateShadow(QImage const& shape, int strength, QColor const& color)
{
    int const window = gaussWindowWidth(strength);
    QImage result(shape.width() + window, shape.height() + window, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (color.alpha() <= 254)
            painter.setOpacity(color.alpha() / 255.0);
        painter.drawImage(QPoint(window / 2, window / 2), shape);
    }

    int const width = result.width();
    int const height = result.height();
    int const stride = (width + 3) / 4 * 4;
    std::vector<unsigned char> mask(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(result.constScanLine(y));
        for (int x = 0; x < width; ++x)
            mask[static_cast<size_t>(y) * stride + x] = static_cast<unsigned char>(qAlpha(line[x]));
    }
    gaussBlurMask(mask.data(), stride, width, height, strength);

    QRgb const rgb = color.rgb() & RGB_MASK;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = rgb | (static_cast<QRgb>(mask[static_cast<size_t>(y) * stride + x]) << 24);
    }
    return result;
}

} // namespace

struct ShadowBox::Impl
{
    int blurStrength = 3;
    QColor color = QColor(0, 0, 0, 20);
    double corners = 0.0;
    bool stale = true;
    QPixmap pixmap;
    int border = 0;

    void render()
    {
        int const window = gaussWindowWidth(blurStrength);
        // Each border holds a whole edge's fall-off with its corner; the middle band lies wholly inside the shape,
        // so stretching it keeps the look at any size.
        border = (window & ~1) + static_cast<int>(std::ceil(corners));
        int const side = 2 * border + 4;
        QImage shape(side, side, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(QRectF(0, 0, side, side), corners, corners, Qt::AbsoluteSize);
        }
        pixmap = QPixmap::fromImage(generateShadow(shape, blurStrength, color));
        stale = false;
    }
};

ShadowBox::ShadowBox() : d(std::make_unique<Impl>()) {}

ShadowBox::~ShadowBox() = default;

void ShadowBox::setBlurStrength(int strength)
{
    strength = std::max(strength, 0);
    if (strength != d->blurStrength) {
        d->blurStrength = strength;
        d->stale = true;
    }
}

void ShadowBox::setColor(QColor const& color)
{
    if (color != d->color) {
        d->color = color;
        d->stale = true;
    }
}

void ShadowBox::setCorners(double radius)
{
    if (radius != d->corners) {
        d->corners = radius;
        d->stale = true;
    }
}

QRect ShadowBox::calcShadowRect(QRect const& objectRect) const
{
    int const margin = gaussWindowWidth(d->blurStrength) / 2;
    return objectRect.adjusted(-margin, -margin, margin, margin);
}

void ShadowBox::drawShadow(QPainter* painter, QRect const& shadowRect)
{
    if (d->stale)
        d->render();
    QMargins const borders(d->border, d->border, d->border, d->border);
    qDrawBorderPixmap(painter, shadowRect, borders, d->pixmap);
}

} // namespace ui::helpers
