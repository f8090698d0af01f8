#include "libcore/video/effects/effect_pack_download_manager.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/web_api_roots.h"
#include "libcore/network/manager.h"
#include "libcore/network/reply.h"
#include "libcore/video/effects/effect_pack_parser.h"
#include "libcore/video/effects/explorer.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

#include <exception>
#include <functional>
#include <map>
#include <mutex>

namespace core::video::effects {

namespace {

int defaultPort(QUrl const& url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

// The effect store's origin: scheme, host and port of the download site, read anew for every download so that a
// changed setting counts from the next one.
QUrl storeOrigin()
{
    return QUrl(core::misc::urls::effectStore());
}

// In clear only to this machine (the tests' stores): a pack's effects run as code, and an answer in clear could be
// written by anyone on the way.
bool isSafeScheme(QUrl const& url)
{
    return core::urls::isSafeServiceAddress(url, QLatin1String("https"), QLatin1String("http"));
}

bool isStoreAddress(QUrl const& url, QUrl const& store)
{
    bool const http = isSafeScheme(url);
    // QUrl keeps scheme and host lower-cased.
    return http && url.isValid() && store.isValid() && !url.host().isEmpty() && url.scheme() == store.scheme() &&
           url.host() == store.host() && url.port(defaultPort(url)) == store.port(defaultPort(store));
}

// Only scheme, host and port reach the log: an address may carry a token in its path or query.
QString originText(QUrl const& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

void Progress::currentProgress(qint64& downloaded, qint64& total) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    downloaded = m_downloaded;
    total = m_total;
}

void Progress::emitProgress(qint64 downloaded, qint64 total)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_downloaded = downloaded;
        m_total = total;
    }
    emit progress(downloaded, total);
}

class EffectPackDownloadManager::Impl : public QObject
{
    Q_OBJECT

public:
    struct DownloadRecord
    {
        int packId = -1;
        QString url;
        std::shared_ptr<core::network::Reply> reply;
        std::shared_ptr<Progress> progress;
    };

    Impl(EffectPackDownloadManager* owner, core::network::Manager* manager) : q(owner), network(manager)
    {
        pool.setMaxThreadCount(1);
    }

    ~Impl() override
    {
        // A pack being stored is finished; the ones waiting are dropped, and their transfers go with the table.
        pool.clear();
        pool.waitForDone(-1);
    }

    std::shared_ptr<IProgress> download(int packId, QString const& address);
    std::shared_ptr<IProgress> progressOf(int packId);

public slots:
    void downloadingFinished();

public:
    void finishTransfer();

public:
    // Runs on the download worker.
    void unpack(core::network::Reply const* reply, QByteArray const& data);

    std::map<QString, DownloadRecord>::iterator findRecord(core::network::Reply const* reply)
    {
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (it->second.reply.get() == reply)
                return it;
        }
        return table.end();
    }

    EffectPackDownloadManager* q;
    core::network::Manager* network;
    std::map<QString, DownloadRecord> table;
    std::recursive_mutex mutex;
    qint64 maxPackSize = defaultMaxPackSize;
    QThreadPool pool;
};

std::shared_ptr<IProgress> EffectPackDownloadManager::Impl::download(int packId, QString const& address)
{
    QUrl const url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    QUrl const store = storeOrigin();
    if (!isStoreAddress(url, store)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects)
            << "An effect pack download from " << originText(url) << " was refused: packs come from "
            << originText(store) << " only";
        return {};
    }

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
    std::shared_ptr<Progress> const progress(new Progress, [](Progress* object) { object->deleteLater(); });

    std::lock_guard<std::recursive_mutex> const lock(mutex);
    core::network::Reply* const started = network->get(request);
    if (!started)
        return {};
    std::shared_ptr<core::network::Reply> const reply(started,
                                                      [](core::network::Reply* object) { object->deleteLater(); });
    reply->setMaxBodySize(maxPackSize);
    // The filter is asked once per redirect, before it is followed.
    auto const redirects = std::make_shared<int>(0);
    reply->setRedirectFilter([store, redirects](QUrl const& target) {
        return ++*redirects <= maxPackRedirects && isStoreAddress(target, store);
    });
    connect(started, &core::network::Reply::finished, this, &Impl::downloadingFinished, Qt::QueuedConnection);
    if (reply->isFailed())
        return {};

    // A record of the same address is replaced; its reply goes with it, which stops that transfer, and its end is
    // no longer followed.
    table[address] = DownloadRecord{packId, address, reply, progress};
    emit q->downloadingStarted(packId, address);
    connect(started, &core::network::Reply::progressChanged, progress.get(), &Progress::emitProgress);
    return progress;
}

std::shared_ptr<IProgress> EffectPackDownloadManager::Impl::progressOf(int packId)
{
    if (packId < 0)
        return {};
    std::lock_guard<std::recursive_mutex> const lock(mutex);
    for (auto const& [url, record] : table) {
        if (record.packId == packId)
            return record.progress;
    }
    return {};
}

void EffectPackDownloadManager::Impl::downloadingFinished()
{
    // A slot: nothing may leave it.
    try {
        finishTransfer();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Ending an effect pack download failed: " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Ending an effect pack download failed";
    }
}

void EffectPackDownloadManager::Impl::finishTransfer()
{
    auto* const reply = qobject_cast<core::network::Reply*>(sender());
    if (!reply)
        return;

    std::unique_lock<std::recursive_mutex> lock(mutex);
    auto const it = findRecord(reply);
    if (it == table.end())
        return;

    int const code = reply->httpCode();
    if (reply->isFailed() || code < 200 || code > 299) {
        DownloadRecord const record = it->second;
        table.erase(it);
        lock.unlock();
        emit record.progress->finished(false);
        emit q->downloadingFinished(record.packId, record.url);
        return;
    }

    QByteArray const data = reply->loadedData();
    std::shared_ptr<Progress> const progress = it->second.progress;
    // The job keeps the reply alive, so that no later reply can take its address while the job looks for its
    // record; it reads the bytes given here, never the reply, which stays on this thread.
    std::shared_ptr<core::network::Reply> const held = it->second.reply;
    lock.unlock();
    qint64 const n = data.size();
    progress->emitProgress(n, n);
    // The pool hands the job over inside Qt, where ThreadSanitizer cannot see it; the edge is on an address the job
    // names before it reads anything of its own. A QRunnable of ours, not a std::function: the pool thread reads a
    // std::function's storage in the library's code before the job's first line, where no acquire can come first.
    struct UnpackJob : QRunnable
    {
        UnpackJob(Impl* impl, std::shared_ptr<core::network::Reply> reply, QByteArray bytes)
            : impl(impl), reply(std::move(reply)), bytes(std::move(bytes))
        {}
        void run() override
        {
            core::misc::tsan::acquire(handOver());
            impl->unpack(reply.get(), bytes);
        }
        static void const* handOver()
        {
            static char const edge = 0;
            return &edge;
        }
        Impl* impl;
        std::shared_ptr<core::network::Reply> reply;
        QByteArray bytes;
    };
    auto* job = new UnpackJob(this, held, data);
    core::misc::tsan::release(UnpackJob::handOver());
    pool.start(job);
}

void EffectPackDownloadManager::Impl::unpack(core::network::Reply const* reply, QByteArray const& data)
{
    // Nothing may leave the worker: every failure makes the download end as one.
    try {
        {
            std::lock_guard<std::recursive_mutex> const lock(mutex);
            if (findRecord(reply) == table.end())
                return;
        }

        // Parsing and storing write the pack's effects to disk, which may take a while: the table stays free
        // meanwhile, so the main thread can start downloads and ask for progress.
        int id = -1;
        try {
            EffectPackParser parser(data);
            if (parser.parseData())
                id = Explorer::instance()->addEffectPack(parser.packData());
        } catch (std::exception const& error) {
            VZ_LOG(P7::Warning, vz::log::Channel::Effects)
                << "A downloaded effect pack could not be read: " << error.what();
            id = -1;
        }
        if (id < 0)
            id = -1;

        std::unique_lock<std::recursive_mutex> lock(mutex);
        auto const it = findRecord(reply);
        // A download of the same address started meanwhile replaced this one and reports for it.
        if (it == table.end())
            return;
        DownloadRecord const record = it->second;
        table.erase(it);
        lock.unlock();
        emit record.progress->finished(id >= 0);
        emit q->downloadingFinished(id, record.url);
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Storing a downloaded effect pack failed";
    }
}

EffectPackDownloadManager::EffectPackDownloadManager(core::network::Manager* network, QObject* parent)
    : QObject(parent), d(new Impl(this, network))
{}

EffectPackDownloadManager::~EffectPackDownloadManager()
{
    delete d;
}

std::shared_ptr<IProgress> EffectPackDownloadManager::download(int packId)
{
    if (packId < 0)
        return {};
    QString address;
    try {
        address = Explorer::instance()->effectPackInfo(packId).downloadUrl;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "No effect pack can be downloaded: " << error.what();
        return {};
    }
    return d->download(packId, address);
}

std::shared_ptr<IProgress> EffectPackDownloadManager::download(QString const& url)
{
    return d->download(-1, url);
}

std::shared_ptr<IProgress> EffectPackDownloadManager::progressOf(int packId)
{
    return d->progressOf(packId);
}

void EffectPackDownloadManager::setMaxPackSize(qint64 bytes)
{
    if (bytes > 0 && bytes <= core::network::Reply::largestMaxBodySize) {
        std::lock_guard<std::recursive_mutex> const lock(d->mutex);
        d->maxPackSize = bytes;
    }
}

qint64 EffectPackDownloadManager::maxPackSize() const
{
    std::lock_guard<std::recursive_mutex> const lock(d->mutex);
    return d->maxPackSize;
}

} // namespace core::video::effects

#include "effect_pack_download_manager.moc"

#include "moc_effect_pack_download_manager.cpp"
