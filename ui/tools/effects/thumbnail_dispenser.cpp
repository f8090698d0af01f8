#include "ui/tools/effects/thumbnail_dispenser.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>
#include <utility>

namespace ui::tools::effects {

using core::video::effects::EffectHash;

namespace {

// What a cached picture answers: one effect fitted into one box in one way.
struct CacheKey
{
    EffectHash hash;
    QSize size;
    Qt::AspectRatioMode mode;

    bool operator==(CacheKey const& other) const
    {
        return hash == other.hash && size == other.size && mode == other.mode;
    }
};

unsigned int qHash(CacheKey const& key, unsigned int seed = 0)
{
    return ::qHash(qMakePair(qMakePair(key.size.width(), key.size.height()), int(key.mode)),
                   core::video::effects::qHash(key.hash, seed));
}

// The stored image fitted into the box in device pixels of the image; the box with a negative side keeps it as it
// is. The picture is made ready to become a pixmap without a conversion.
QImage fitted(QImage const& image, QSize const& box, Qt::AspectRatioMode mode)
{
    QImage result = image;
    if (box.width() >= 0 && box.height() >= 0) {
        double const ratio = image.devicePixelRatio();
        QSize const pixels(int(std::lround(box.width() * ratio)), int(std::lround(box.height() * ratio)));
        result = image.scaled(pixels, mode, Qt::SmoothTransformation);
        result.setDevicePixelRatio(ratio);
    }
    if (result.isNull())
        return result;
    QImage::Format const format = result.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return result.format() == format ? result : result.convertToFormat(format);
}

} // namespace

// A request waiting for its load or loading; the future is only looked at, never kept alive.
struct ThumbnailDispenser::Request
{
    CacheKey key;
    std::weak_ptr<ThumbnailFuture> future;
};

// What the loads on the pool share with the dispenser, kept alive by both: a load still running when the
// dispenser goes finds it whole. The cache holds images, not pixmaps, so that no pixmap is made off the interface
// thread.
struct ThumbnailDispenser::Shared
{
    explicit Shared(Reader reader) : reader(std::move(reader)) { cache.setMaxCost(cacheLimit); }

    QImage load(CacheKey const& key)
    {
        if (abandoned)
            return {};
        quint64 removalsBefore = 0;
        {
            QMutexLocker const lock(&mutex);
            if (QImage const* const hit = cache.object(key))
                return *hit;
            removalsBefore = removals;
        }
        QImage stored;
        try {
            stored = reader(key.hash);
        } catch (...) {
            return {};
        }
        // Nobody waits for the picture any more.
        if (stored.isNull() || abandoned)
            return {};
        QImage const picture = fitted(stored, key.size, key.mode);
        if (picture.isNull())
            return {};
        QMutexLocker const lock(&mutex);
        // A removal while the catalogue was read may have been this effect's: what was read may be gone.
        if (removals == removalsBefore)
            cache.insert(key, new QImage(picture), 1);
        return picture;
    }

    Reader const reader;
    std::atomic<bool> abandoned{false};
    QMutex mutex;
    QCache<CacheKey, QImage> cache;
    quint64 removals = 0;
};

ThumbnailFuture::ThumbnailFuture() = default;

ThumbnailFuture::~ThumbnailFuture() = default;

QPixmap ThumbnailFuture::result() const
{
    return m_result;
}

void ThumbnailFuture::setResult(QPixmap const& result)
{
    m_result = result;
    emit finished();
}

ThumbnailDispenser::ThumbnailDispenser(Reader reader) : m_shared(std::make_shared<Shared>(std::move(reader)))
{
    core::video::effects::registerEffectHashMetaTypes();
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &ThumbnailDispenser::loadFinished,
            Qt::QueuedConnection);
}

ThumbnailDispenser::~ThumbnailDispenser()
{
    m_shared->abandoned = true;
    m_watcher.disconnect(this);
}

std::shared_ptr<ThumbnailFuture> ThumbnailDispenser::request(EffectHash const& hash, QSize size,
                                                             Qt::AspectRatioMode mode)
{
    if (hash.isZero())
        return {};
    auto future = std::make_shared<ThumbnailFuture>();
    auto request = std::make_unique<Request>();
    request->key = CacheKey{hash, size, mode};
    request->future = future;
    m_queue.push_back(std::move(request));
    startNext();
    return future;
}

void ThumbnailDispenser::removeFromCache(EffectHash const& hash)
{
    QMutexLocker const lock(&m_shared->mutex);
    ++m_shared->removals;
    for (CacheKey const& key : m_shared->cache.keys())
        if (key.hash == hash)
            m_shared->cache.remove(key);
}

void ThumbnailDispenser::startNext()
{
    if (m_current)
        return;
    while (!m_queue.empty() && !m_current) {
        std::unique_ptr<Request> front = std::move(m_queue.front());
        m_queue.pop_front();
        if (!front->future.expired())
            m_current = std::move(front);
    }
    if (!m_current)
        return;
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                          [shared = m_shared, key = m_current->key] { return shared->load(key); }));
}

void ThumbnailDispenser::loadFinished()
{
    if (!m_current)
        return;
    QImage const picture = m_watcher.result();
    std::unique_ptr<Request> const done = std::move(m_current);
    // The next load starts before the holder hears of this one: whatever it does on finished() (ask again, let
    // the dispenser go) finds the dispenser in order.
    startNext();
    if (std::shared_ptr<ThumbnailFuture> const future = done->future.lock())
        future->setResult(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

} // namespace ui::tools::effects

#include "moc_thumbnail_dispenser.cpp"
