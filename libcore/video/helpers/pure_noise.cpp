#include "libcore/video/helpers/pure_noise.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTime>

#include <cstdint>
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
    // One draw of the C library's generator seeds a local one for the blocks: the picture is as repeatable
    // after srand() as before, but a frame that shows noise in many layers at once no longer spends most of its
    // time in rand(), which locks and unlocks on every call. Each splitmix64 step gives four blocks, a 16-bit
    // quarter each scaled to 0..39.
    std::uint64_t state = std::uint64_t(std::rand());
    std::uint64_t bits = 0;
    int left = 0;
    auto const nextGrey = [&] {
        if (left == 0) {
            state += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            bits = z ^ (z >> 31);
            left = 4;
        }
        int const grey = int(((bits & 0xFFFFu) * 40u) >> 16);
        bits >>= 16;
        --left;
        return grey;
    };
    for (int y = 0; y < height; y += 2) {
        auto* first = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* second = y + 1 < height ? reinterpret_cast<QRgb*>(image.scanLine(y + 1)) : nullptr;
        for (int x = 0; x < width; x += 2) {
            int const grey = nextGrey();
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

namespace {

// Noise with the band at `phase` milliseconds into its three-second sweep.
void drawNoise(QPainter* painter, QRectF const& rect, int phase)
{
    if (!painter)
        throw std::invalid_argument("pure_noise: no painter");
    QImage const noise = generateNoiseImage(200, 200);

    painter->save();
    painter->setClipRect(rect, Qt::ReplaceClip);
    painter->fillRect(rect, QBrush(noise));
    qreal const k = phase * 1.2 / 3000.0 - 0.2;
    QRectF const band(rect.x(), rect.y() + k * rect.height(), rect.width(), 0.2 * rect.height());
    painter->fillRect(band, QBrush(QColor::fromRgba64(0xffff, 0xffff, 0xffff, 0x0707)));
    painter->restore();
}

} // namespace

void pure_noise(QPainter* painter, QRectF const& rect)
{
    // The phase of the local clock without the local clock: every time zone is a whole number of minutes off
    // UTC, and a minute is twenty sweeps, so the milliseconds since the epoch give the same phase. Converting to
    // local time on every call took a twentieth of a frame that shows noise in many layers.
    drawNoise(painter, rect, int(QDateTime::currentMSecsSinceEpoch() % 3000));
}

void pure_noise(QPainter* painter, QRectF const& rect, QTime const& time)
{
    drawNoise(painter, rect, time.isValid() ? (time.second() * 1000 + time.msec()) % 3000 : 0);
}

} // namespace core::video::helpers
