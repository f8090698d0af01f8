#include "libcore/video/helpers/screen_capture.h"

#include "platform/screen/capture.h"
#include "platform/screen/display.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <optional>
#include <stdexcept>
#include <vector>

namespace core::video::helpers {

namespace {

// The system reports at most this many displays to a capture.
constexpr std::size_t maxDisplays = 32;

// Device pixels per desktop point: the primary screen's ratio as Qt scales it (1 unless Qt's own scaling is on).
// The display server counts in pixels, so every display bound and pointer position is divided by it.
int devicePixelRatio()
{
    QScreen const* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    int const ratio = screen ? qRound(screen->devicePixelRatio()) : 1;
    return ratio > 0 ? ratio : 1;
}

// A display's bounds in points, each value cut to an integer.
QRect bounds(platform::screen::Display const& display, int k)
{
    return QRect(display.x / k, display.y / k, display.width / k, display.height / k);
}

// A view of the pixels, valid while the platform image lives.
QImage view(platform::screen::Image const& image)
{
    return QImage(image.data.data(), image.width, image.height, image.bytesPerRow, QImage::Format_ARGB32_Premultiplied);
}

// Part of one display's picture, in its pixels; local is in points from the display's top-left corner.
platform::screen::Image captureDisplayPart(platform::screen::Display const& display, QRect const& local, int k)
{
    return platform::screen::captureArea(display.x + local.x() * k, display.y + local.y() * k, local.width() * k,
                                         local.height() * k);
}

} // namespace

QRect screenRect()
{
    int const k = devicePixelRatio();
    std::uint32_t const main = platform::screen::mainDisplay();
    for (platform::screen::Display const& display : platform::screen::activeDisplays(maxDisplays)) {
        if (display.id == main)
            return bounds(display, k);
    }
    // No display server of our own to ask (another Qt platform): whatever Qt knows.
    QScreen const* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry() : QRect();
}

QRect fullScreenRect()
{
    int const k = devicePixelRatio();
    QRect united;
    for (platform::screen::Display const& display : platform::screen::activeDisplays(maxDisplays)) {
        if (display.mirrorOf == 0)
            united = united.united(bounds(display, k));
    }
    return united;
}

QImage screenshot(QRect const& rect, bool captureCursor)
{
    if (!rect.isValid())
        return QImage();
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    result.fill(Qt::black);

    int const k = devicePixelRatio();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (platform::screen::Display const& display : platform::screen::activeDisplays(maxDisplays)) {
        if (display.mirrorOf != 0)
            continue;
        QRect const displayBounds = bounds(display, k);
        QRect const part = displayBounds.intersected(rect);
        if (part.isEmpty())
            continue;
        platform::screen::Image const pixels =
            captureDisplayPart(display, part.translated(-displayBounds.topLeft()), k);
        if (pixels.isNull())
            continue;
        // Drawn at the part's size in points, so a display with more pixels than points is scaled down.
        painter.drawImage(QRectF(part.topLeft() - rect.topLeft(), part.size()), view(pixels));
    }
    if (captureCursor)
        drawCursor(&painter, rect, false);
    painter.end();
    return result;
}

QImage snapshot(bool captureCursor)
{
    return screenshot(screenRect(), captureCursor);
}

QImage captureWindow(unsigned int windowNumber)
{
    platform::screen::Image captured = platform::screen::captureWindow(windowNumber);
    if (captured.isNull())
        return QImage();
    // The image owns the copy and frees it when its last user lets go.
    auto* pixels = new std::vector<std::uint8_t>(std::move(captured.data));
    return QImage(
        pixels->data(), captured.width, captured.height, captured.bytesPerRow, QImage::Format_ARGB32_Premultiplied,
        [](void* info) { delete static_cast<std::vector<std::uint8_t>*>(info); }, pixels);
}

void drawCursor(QPainter* painter, QRect const& area, bool devicePixels)
{
    if (!painter)
        throw std::invalid_argument("drawCursor: no painter");
    int const k = devicePixelRatio();
    std::optional<platform::screen::Cursor> const cursor = platform::screen::currentCursor();
    if (!cursor || cursor->image.isNull())
        return;
    QImage const image = view(cursor->image);
    // The server gives the pointer in pixels; the hot spot is cut to whole points.
    QPoint const pointer(cursor->x / k, cursor->y / k);
    QPoint const position = pointer - area.topLeft() - QPoint(cursor->hotX / k, cursor->hotY / k);
    if (devicePixels) {
        painter->drawImage(position * k, image);
    } else {
        QSize const size(qRound(double(image.width()) / k), qRound(double(image.height()) / k));
        painter->drawImage(QRect(position, size), image);
    }
}

} // namespace core::video::helpers
