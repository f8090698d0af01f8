#include "libcore/media/desktop/screen_capture.h"

#include "platform/screen/capture.h"
#include "platform/screen/display.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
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

struct FrameRecycler::Pool
{
    explicit Pool(std::size_t spareBuffers) : maxSpare(spareBuffers) {}

    std::size_t const maxSpare;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<platform::screen::Image>> spare;
    // The byte size of the latest frame; a buffer of another size that comes back is freed.
    std::size_t frameBytes = 0;
    bool open = true;

    std::unique_ptr<platform::screen::Image> take()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                std::unique_ptr<platform::screen::Image> buffer = std::move(spare.back());
                spare.pop_back();
                return buffer;
            }
        }
        return std::make_unique<platform::screen::Image>();
    }

    // A buffer nobody refers to any more, or one that was never handed out.
    void giveBack(std::unique_ptr<platform::screen::Image> buffer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (open && spare.size() < maxSpare && buffer->data.size() == frameBytes)
            spare.push_back(std::move(buffer));
        // Otherwise the buffer is freed on return, after the lock.
    }

    // The frames have this size from now on; idle buffers of another size go.
    void setFrameBytes(std::size_t bytes)
    {
        std::vector<std::unique_ptr<platform::screen::Image>> dropped;
        std::lock_guard<std::mutex> lock(mutex);
        if (frameBytes == bytes)
            return;
        frameBytes = bytes;
        for (auto& buffer : spare) {
            if (buffer->data.size() != bytes)
                dropped.push_back(std::move(buffer));
        }
        spare.erase(std::remove(spare.begin(), spare.end(), nullptr), spare.end());
    }

    // What an image's cleanup needs: the buffer, and the pool it goes back to.
    struct Lease
    {
        std::shared_ptr<Pool> pool;
        std::unique_ptr<platform::screen::Image> buffer;
    };

    static void endLease(void* info)
    {
        std::unique_ptr<Lease> const lease(static_cast<Lease*>(info));
        lease->pool->giveBack(std::move(lease->buffer));
    }

    // An image of the buffer's pixels that gives the buffer back when its last copy goes.
    static QImage lend(std::shared_ptr<Pool> const& pool, std::unique_ptr<platform::screen::Image> buffer)
    {
        platform::screen::Image& pixels = *buffer;
        auto lease = std::make_unique<Lease>(Lease{pool, std::move(buffer)});
        QImage image(pixels.data.data(), pixels.width, pixels.height, pixels.bytesPerRow,
                     QImage::Format_ARGB32_Premultiplied, endLease, lease.get());
        if (image.isNull())
            return QImage();
        lease.release();
        return image;
    }
};

FrameRecycler::FrameRecycler(std::size_t spareBuffers) : d(std::make_shared<Pool>(spareBuffers)) {}

FrameRecycler::~FrameRecycler()
{
    std::vector<std::unique_ptr<platform::screen::Image>> idle;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->open = false;
    idle.swap(d->spare);
}

std::size_t FrameRecycler::spareCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->spare.size();
}

QImage FrameRecycler::captureWindow(unsigned int windowNumber)
{
    std::unique_ptr<platform::screen::Image> buffer = d->take();
    if (!platform::screen::captureWindow(windowNumber, buffer.get()) || buffer->isNull()) {
        // Whatever the failed read left in it is never shown; the buffer waits for the next frame.
        d->giveBack(std::move(buffer));
        return QImage();
    }
    d->setFrameBytes(buffer->data.size());
    return Pool::lend(d, std::move(buffer));
}

QImage FrameRecycler::filled(QSize const& size, QRgb color)
{
    if (size.isEmpty())
        return QImage();
    std::unique_ptr<platform::screen::Image> buffer = d->take();
    try {
        buffer->width = size.width();
        buffer->height = size.height();
        buffer->bytesPerRow = size.width() * 4;
        buffer->data.resize(std::size_t(buffer->bytesPerRow) * std::size_t(size.height()));
    } catch (std::bad_alloc const&) {
        return QImage();
    }
    d->setFrameBytes(buffer->data.size());
    QImage image = Pool::lend(d, std::move(buffer));
    if (!image.isNull())
        image.fill(color);
    return image;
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
