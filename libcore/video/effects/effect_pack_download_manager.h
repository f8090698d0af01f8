#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

namespace core::network {
class Manager;
}

namespace core::video::effects {

// The progress of one pack download as the effects panel sees it.
class IProgress : public QObject
{
    Q_OBJECT

public:
    // The last values reported; callable from any thread.
    virtual void currentProgress(qint64& downloaded, qint64& total) const = 0;

signals:
    void progress(qint64 downloaded, qint64 total);
    void finished(bool success);
};

class Progress : public IProgress
{
    Q_OBJECT

public:
    void currentProgress(qint64& downloaded, qint64& total) const override;

public slots:
    // Stores both values, then emits progress with them.
    void emitProgress(qint64 downloaded, qint64 total);

private:
    mutable std::mutex m_mutex;
    qint64 m_downloaded = 0;
    qint64 m_total = 0;
};

// Fetches effect pack files from the web effect store by HTTP GET, reports each transfer's progress, reads every
// downloaded pack from memory and hands it to the catalogue (Explorer::addEffectPack), which stores the pack and
// writes its effects. Nothing is written to disk here.
//
// What is fetched comes from pack descriptions, which anyone can write, so only addresses of the effect store are
// requested: https (http only to this machine) with the scheme, host and port of the download site (core::misc::urls,
// the setting "download_site" or its environment variable VZ_DOWNLOAD_SITE, else the build's VZ_DOWNLOAD_SITE_URL),
// read at each download. Redirects are held to the same rule, and at most maxPackRedirects are followed. Any other
// address is refused before a request is made. A body is held whole in memory up to maxPackSize(); one announced or
// received above it ends the transfer at once as a failure, as does an answer that is not a success (a 404, a redirect
// that was not followed).
//
// Per download: downloadingStarted; progress of the transfer; on a transfer that ended well, progress (n, n) with
// n the body's size; then the progress object's finished and downloadingFinished, in that order, once. A later
// download of the same address replaces the record of the earlier one, whose transfer is stopped and which then
// ends without signals.
//
// Threads: download, progressOf and the transfers' completion run on the thread that made the manager (the main
// thread). Downloaded packs are read and stored on the manager's one download worker, one after another; the
// signals of that step come from the worker. Locks: one recursive mutex guards the table of running downloads;
// the worker takes it only to look its record up and to remove it, never while it reads and stores a pack (that
// writes files and takes the catalogue's locks), so download and progressOf never wait for a pack being stored.
// A pack whose record was replaced meanwhile is still stored, and ends without signals. downloadingStarted is emitted
// while the mutex is held (a receiver connected directly may call back in); downloadingFinished and finished after it
// is released.
class EffectPackDownloadManager : public QObject
{
    Q_OBJECT

public:
    // What one pack may weigh: a pack carries some dozens of effect packages of a few MB each.
    static constexpr qint64 defaultMaxPackSize = qint64(256) << 20;
    // The most redirects one pack download follows; the next redirect answer ends it as a failure.
    static constexpr int maxPackRedirects = 5;

    // network must outlive the manager.
    explicit EffectPackDownloadManager(core::network::Manager* network, QObject* parent = nullptr);
    ~EffectPackDownloadManager() override;

    // The download address of the catalogue's pack; empty (and nothing started) for a negative id, a catalogue
    // that is not initialised, or an address that is refused.
    std::shared_ptr<IProgress> download(int packId);
    // Started with the pack id -1; empty when nothing was started.
    std::shared_ptr<IProgress> download(QString const& url);
    // The progress of the first running download started for that pack id; empty when there is none.
    std::shared_ptr<IProgress> progressOf(int packId);

    // For the downloads started afterwards; ignored outside 1 byte to core::network::Reply::largestMaxBodySize.
    void setMaxPackSize(qint64 bytes);
    qint64 maxPackSize() const;

signals:
    void downloadingStarted(int effectPackId, QString url);
    // The catalogue's id of the stored pack, or -1 when the pack could not be read or stored; for a transfer
    // that failed, the id the download was started with.
    void downloadingFinished(int effectPackId, QString url);

public:
    class Impl;

private:
    Impl* d;
};

} // namespace core::video::effects
