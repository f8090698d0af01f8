#include "ui/video/borderer.h"

#include "ui/common/theme_access.h"
#include "ui/helpers/dpi.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <map>

namespace ui::video {

namespace {

struct CacheEntry
{
    QPixmap* pixmap = nullptr;
    std::weak_ptr<QPixmap> holder;
};

// One pixmap per size and colour pair, for as long as some outline still draws it. Every cached pixmap's deleter
// holds the cache too, so a pixmap released during the program's exit still finds it.
struct BorderCache
{
    QMutex mutex;
    std::map<std::int64_t, std::map<std::uint64_t, CacheEntry>> entries;
};

std::shared_ptr<BorderCache> const& borderCache()
{
    static std::shared_ptr<BorderCache> const cache = std::make_shared<BorderCache>();
    return cache;
}

std::int64_t sizeKey(int width, int height)
{
    return std::int64_t((std::uint64_t(std::uint32_t(width)) << 32) | std::uint32_t(height));
}

std::uint64_t colourKey(QColor const& border, QColor const& fill)
{
    return (std::uint64_t(fill.rgba()) << 32) | std::uint64_t(border.rgba());
}

QImage renderBorder(int width, int height, QColor const& border, QColor const& fill)
{
    if (width <= 0 || height <= 0)
        return {};
    double const ratio = ui::helpers::devicePixelRatio();
    QImage image(int(std::lround(width * ratio)), int(std::lround(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    double const radiusX = ui::helpers::considerDpiX(6.0);
    double const radiusY = ui::helpers::considerDpiY(6.0);
    QPainterPath path;
    if (border.alpha() != 0) {
        double const pen = ui::helpers::considerDpiX(2.0);
        double const half = pen / 2.0;
        path.addRect(QRectF(-half, -half, width + 2 * half, height + 2 * half));
        path.addRoundedRect(QRectF(half, half, width - 2 * half, height - 2 * half), radiusX, radiusY);
        painter.setPen(QPen(QBrush(border), pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(fill);
        painter.drawPath(path);
    } else {
        // Only the corners outside the rounded rectangle are painted.
        path.addRect(QRectF(0, 0, width, height));
        path.addRoundedRect(QRectF(0, 0, width, height), radiusX, radiusY);
        painter.fillPath(path, fill);
    }
    return image;
}

// The shared pixmap for the size and colours, rendered when no outline holds it. The picture is rendered with
// the cache unlocked: other outlines, possibly on other threads, keep drawing while a new size is made.
std::shared_ptr<QPixmap> getBorder(int width, int height, QColor const& border, QColor const& fill)
{
    std::shared_ptr<BorderCache> const& cache = borderCache();
    std::int64_t const sizeId = sizeKey(width, height);
    std::uint64_t const colourId = colourKey(border, fill);

    std::shared_ptr<QPixmap> found;
    {
        QMutexLocker locker(&cache->mutex);
        auto const size = cache->entries.find(sizeId);
        if (size != cache->entries.end()) {
            auto const colour = size->second.find(colourId);
            if (colour != size->second.end() && colour->second.pixmap)
                found = colour->second.holder.lock();
        }
    }
    // A pixmap whose last other holder let go meanwhile ends here, outside the lock its deleter takes.
    if (found)
        return found;

    QImage const image = renderBorder(width, height, border, fill);
    if (image.isNull())
        return {};
    auto* const pixmap = new QPixmap(QPixmap::fromImage(image));
    std::shared_ptr<BorderCache> const keeper = cache;
    std::shared_ptr<QPixmap> made(pixmap, [keeper, sizeId, colourId](QPixmap* gone) {
        {
            QMutexLocker locker(&keeper->mutex);
            auto const size = keeper->entries.find(sizeId);
            if (size != keeper->entries.end()) {
                auto const colour = size->second.find(colourId);
                // The entry may already name a newer pixmap made after this one's last holder let go.
                if (colour != size->second.end() && colour->second.pixmap == gone) {
                    size->second.erase(colour);
                    if (size->second.empty())
                        keeper->entries.erase(size);
                }
            }
        }
        delete gone;
    });

    {
        QMutexLocker locker(&cache->mutex);
        CacheEntry& entry = cache->entries[sizeId][colourId];
        if (entry.pixmap) {
            // Another outline rendered the same picture while this one did: share theirs.
            found = entry.holder.lock();
        }
        if (!found) {
            entry.pixmap = pixmap;
            entry.holder = made;
        }
    }
    // `made` goes out of scope unlocked when the other outline's picture won.
    return found ? found : made;
}

} // namespace

Borderer::Borderer() = default;
Borderer::~Borderer() = default;
Borderer::Borderer(Borderer const&) = default;
Borderer& Borderer::operator=(Borderer const&) = default;

void Borderer::apply(QPainter* painter, QRect const& rect, QColor const& border, QColor const& fill)
{
    if (current && rect.width() == size.width() && rect.height() == size.height() && border == borderColor &&
        fill == fillColor) {
        painter->drawPixmap(rect.topLeft(), *current);
        return;
    }
    std::shared_ptr<QPixmap> obtained = getBorder(rect.width(), rect.height(), border, fill);
    // The previous pixmap goes here, after the cache is unlocked: its deleter takes the lock.
    current = std::move(obtained);
    if (!current)
        return;
    size = rect.size();
    borderColor = border;
    fillColor = fill;
    painter->drawPixmap(rect.topLeft(), *current);
}

void Borderer::apply(QPainter* painter, QRect const& rect, QColor const& border)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    apply(painter, rect, border, theme ? theme->backgroundMiddle() : QColor(Qt::transparent));
}

std::shared_ptr<QPixmap> Borderer::pixmap() const
{
    return current;
}

int Borderer::cachedPixmapCount()
{
    std::shared_ptr<BorderCache> const& cache = borderCache();
    QMutexLocker locker(&cache->mutex);
    int count = 0;
    for (auto const& size : cache->entries)
        count += int(size.second.size());
    return count;
}

} // namespace ui::video
