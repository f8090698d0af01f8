#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <list>
#include <memory>

namespace ui::tools::effects {

// The picture of one request to the dispenser: null until finished() and, when the effect has no picture that
// decodes, null after it too.
class ThumbnailFuture : public QObject
{
    Q_OBJECT

public:
    ThumbnailFuture();
    ~ThumbnailFuture() override;

    QPixmap result() const;
    // Stores the picture and emits finished().
    void setResult(QPixmap const& result);

signals:
    // Once per request, on the interface thread, when the picture is there.
    void finished();

private:
    QPixmap m_result;
};

// Effect thumbnails at the size a view needs, loaded and scaled off the interface thread, one load at a time on
// the program-wide thread pool, and kept in a cache of at most 1000 pictures. A picture is cached per effect,
// size and aspect-ratio mode, so a view that asks again for what it was given (a letterboxed picture included) is
// answered from the cache without reading the catalogue; the grid's and the selected list's sizes of one effect
// are two entries.
//
// The dispenser keeps no future alive: a request whose future its holder has let go before its turn costs no
// load, and one let go during its load is cached, but nobody is told. Futures of requests still waiting when the
// dispenser is destroyed never finish. The destructor does not wait for the load in flight: that load ends on the
// pool on state of its own and its picture goes nowhere.
//
// Interface thread only, but for the reader, which runs on a pool thread.
class ThumbnailDispenser : public QObject
{
    Q_OBJECT

public:
    // The effect's stored thumbnail, null when it has none or the effect is unknown. Called on a pool thread, one
    // call at a time per dispenser, possibly after the dispenser is gone (until the load in flight ends): it must
    // hold what it reads by itself. An exception from it counts as no picture.
    using Reader = std::function<QImage(core::video::effects::EffectHash const&)>;

    static constexpr int cacheLimit = 1000;

    explicit ThumbnailDispenser(Reader reader);
    ~ThumbnailDispenser() override;

    // A new future for the effect's picture scaled into the size (in device-independent pixels; a size with a
    // negative side keeps the stored size) with the mode; an empty pointer for the zero hash, and then nothing is
    // queued. The caller keeps the future for as long as it wants the picture.
    std::shared_ptr<ThumbnailFuture> request(core::video::effects::EffectHash const& hash, QSize size,
                                             Qt::AspectRatioMode mode);

public slots:
    // Every cached picture of the effect goes, and a load of it running now is not cached: the next request reads
    // the catalogue again.
    void removeFromCache(core::video::effects::EffectHash const& hash);

private slots:
    void loadFinished();

private:
    struct Request;
    struct Shared;

    void startNext();

    std::list<std::unique_ptr<Request>> m_queue;
    std::unique_ptr<Request> m_current;
    QFutureWatcher<QImage> m_watcher;
    std::shared_ptr<Shared> const m_shared;
};

} // namespace ui::tools::effects
