#pragma once

// What the matting tests of the whole program share: the render type stored before the engine root starts (as the
// settings page stores it), the pictures a layer shows (a red figure over a textured ground, and a second picture
// to put behind it) and the measures that tell a sharp figure, a blurred ground and a replaced one apart.
//
// The threshold network masks where red passes one half: the figure's two colours have red above it, the ground's
// below. Figure and ground are checkerboards of 8-pixel squares, so that a blur shows as lost contrast between a
// pixel and the one 8 pixels on, and a square's centre is far enough from its edges that the camera's colour
// conversion (chroma at half resolution) keeps its colour.

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/vulkan_env.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace matting_program {

using core::video::RenderType;

struct BackEnd
{
    RenderType type;
    char const* name; // names the pictures kept
};

inline BackEnd const software{RenderType::Software, "software"};
inline BackEnd const openGL{RenderType::OpenGL, "opengl"};
inline BackEnd const vulkan{RenderType::Metal, "vulkan"};

// Stores the render type for the next start of the engine root; the Vulkan back-end runs on lavapipe under the
// validation layer.
inline void storeRenderType(BackEnd const& backEnd)
{
    if (backEnd.type == RenderType::Metal)
        test_support::setUpVulkan();
    core::settings::globalSettings()->general()->setVideoRenderType(backEnd.type);
}

inline QSize const pictureSize(1280, 720);
// The figure, in pixels of the picture (on the squares' grid): in the middle, down to the bottom edge.
inline QRect const figure(480, 144, 320, 576);
inline QRgb const figureColours[2] = {qRgb(230, 80, 60), qRgb(200, 200, 150)};
inline QRgb const groundColours[2] = {qRgb(40, 60, 30), qRgb(90, 170, 120)};
// The second picture: two halves of one colour each.
inline QRgb const backgroundLeft = qRgb(20, 60, 200);
inline QRgb const backgroundRight = qRgb(200, 180, 30);
int const square = 8;

inline QImage figurePicture()
{
    QImage image(pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* const row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int const parity = (x / square + y / square) % 2;
            row[x] = figure.contains(x, y) ? figureColours[parity] : groundColours[parity];
        }
    }
    return image;
}

inline QImage backgroundPicture()
{
    QImage image(pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* const row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = x < image.width() / 2 ? backgroundLeft : backgroundRight;
    }
    return image;
}

// The figure well inside its edges (where the mask is 255 whatever the edge adjustment), and the ground well away
// from the figure on both sides (where the blur takes in no figure colour), in pixels of the picture.
inline QRect const figureInside = figure.adjusted(32, 32, -32, -8);
inline QRect const groundLeft(32, 32, 320, 656);
inline QRect const groundRight(928, 32, 320, 656);

// A region of the picture in pixels of a frame of another size.
inline QRect scaled(QRect const& region, QSize const& size)
{
    double const sx = double(size.width()) / pictureSize.width();
    double const sy = double(size.height()) / pictureSize.height();
    return QRect(int(region.x() * sx), int(region.y() * sy), int(region.width() * sx), int(region.height() * sy));
}

inline int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How far the frame's squares in the region are from the picture's: the mean and the largest per-channel distance,
// at the squares' centres (frames of another size are read at the same places of the picture).
struct Distance
{
    double mean = 0;
    int most = 0;
};

inline Distance distanceFrom(QImage const& frame, QImage const& picture, QRect const& region)
{
    Distance seen;
    int count = 0;
    for (int y = region.top() / square * square + square / 2; y <= region.bottom(); y += square) {
        for (int x = region.left() / square * square + square / 2; x <= region.right(); x += square) {
            QPoint const at(x * frame.width() / picture.width(), y * frame.height() / picture.height());
            int const d = channelDistance(frame.pixel(at), picture.pixel(x, y));
            seen.mean += d;
            seen.most = std::max(seen.most, d);
            ++count;
        }
    }
    if (count)
        seen.mean /= count;
    return seen;
}

// The mean green difference between a pixel and the one a square further on, across and down, over the region (in
// pixels of the picture, read at the same places of the frame): a picture's checkerboard has it at its largest, a
// blur takes it down.
inline double contrastOf(QImage const& frame, QRect const& region)
{
    double const sx = double(frame.width()) / pictureSize.width();
    double const sy = double(frame.height()) / pictureSize.height();
    double sum = 0;
    int count = 0;
    for (int y = region.top() + 2; y + square <= region.bottom(); y += 3) {
        for (int x = region.left() + 2; x + square <= region.right(); x += 3) {
            auto const green = [&](int px, int py) { return qGreen(frame.pixel(int(px * sx), int(py * sy))); };
            sum += std::abs(green(x, y) - green(x + square, y)) + std::abs(green(x, y) - green(x, y + square));
            count += 2;
        }
    }
    return count ? sum / count : 0;
}

// The share of the region's pixels within the tolerance of the colour.
inline double shareOf(QImage const& frame, QRect const& region, QRgb colour, int tolerance)
{
    QRect const pixels = scaled(region, frame.size());
    int hits = 0, total = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); y += 4) {
        for (int x = pixels.left(); x <= pixels.right(); x += 4) {
            hits += channelDistance(frame.pixel(x, y), colour) <= tolerance;
            ++total;
        }
    }
    return total ? double(hits) / total : 0;
}

} // namespace matting_program
