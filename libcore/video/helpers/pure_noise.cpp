#include "libcore/video/helpers/pure_noise.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTime>

#include <cstdlib>
#include <stdexcept>

namespace core::video::helpers {

QImage generateNoiseImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; y += 2) {
        auto* first = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* second = y + 1 < height ? reinterpret_cast<QRgb*>(image.scanLine(y + 1)) : nullptr;
        for (int x = 0; x < width; x += 2) {
            int const grey = std::rand() % 40;
            QRgb const value = qRgb(grey, grey, grey);
            int const end = x + 2 < width ? x + 2 : width;
            for (int column = x; column < end; ++column) {
                first[column] = value;
                if (second)
                    second[column] = value;
            }
        }
    }
    return image;
}

void pure_noise(QPainter* painter, QRectF const& rect)
{
    pure_noise(painter, rect, QTime::currentTime());
}

void pure_noise(QPainter* painter, QRectF const& rect, QTime const& time)
{
    if (!painter)
        throw std::invalid_argument("pure_noise: no painter");
    QImage const noise = generateNoiseImage(200, 200);
    int const phase = time.isValid() ? (time.second() * 1000 + time.msec()) % 3000 : 0;

    painter->save();
    painter->setClipRect(rect, Qt::ReplaceClip);
    painter->fillRect(rect, QBrush(noise));
    qreal const k = phase * 1.2 / 3000.0 - 0.2;
    QRectF const band(rect.x(), rect.y() + k * rect.height(), rect.width(), 0.2 * rect.height());
    painter->fillRect(band, QBrush(QColor::fromRgba64(0xffff, 0xffff, 0xffff, 0x0707)));
    painter->restore();
}

} // namespace core::video::helpers
