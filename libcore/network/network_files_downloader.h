#pragma once

#include "libcore/misc/zip_reader.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkReply;
class QUrl;

namespace core::network {

enum class ArchiveType : int
{
    NoPacked = 0, // the downloaded bytes are stored as one file
    Zip = 1,      // the downloaded ZIP archive is unpacked into the folder
};

// A queue of files to fetch into folders, optionally unpacking ZIP archives there. Items are fetched one after the
// other, the last one pushed first. A body is written as it arrives to a temporary file in the destination folder,
// so a download holds little more than the reply's small read buffer in memory whatever its size; once it is whole
// the file is moved into place (or the archive unpacked from it) on a thread of Qt's global pool (which the
// application waits for as it ends) while this object goes on; fileSaved() then comes on this object's thread. A failed
// or refused download leaves no temporary file behind, and a file of the same name that was there stays as it was. The
// object must stay alive until one of its two end signals has been emitted.
//
// lastError() after a run:
//   0 no error
//   1 a file was written short; its temporary files are removed
//   2 the download failed (a network error, an HTTP error status, a time-out, a body larger than
//     maxBodySize(), or an address that is not http or https: those are never requested)
//   3 a temporary file cannot be created
//   4 the downloaded bytes are not a readable ZIP archive, one without entries, one the reader refuses (a directory
//     it cannot trust, beyond its limits), or one with a damaged entry; nothing of it is installed
//   5 a temporary file cannot be moved to its final name; the item's files are removed
//   6 the name of a file or an archive entry is unsafe; nothing is written
//   7 the file could not be saved for another reason: an unsupported archive kind, or an unexpected failure
//     while saving; the item's temporary files are removed
class NetworkFilesDownloader : public QObject
{
    Q_OBJECT

public:
    // Enough for the largest package fetched so far, the face-detection models, many times over. For an archive it
    // bounds the archive; what it unpacks to is bounded by the ZIP reader's own limits.
    static constexpr qint64 defaultMaxBodySize = qint64(512) << 20;

    explicit NetworkFilesDownloader(QObject* parent = nullptr);
    // The queue, the reply in flight and a save in progress go over whole; the new object has no parent, the
    // moved-from one is left empty (it refuses pushes and never runs).
    NetworkFilesDownloader(NetworkFilesDownloader&& other) noexcept;
    NetworkFilesDownloader& operator=(NetworkFilesDownloader&& other) noexcept;
    ~NetworkFilesDownloader() override;

    // False for an invalid address or an empty folder, while a run is in progress, and for an address already
    // queued for the same folder. The folder gets a trailing "/" when it has none. An archive is held as a whole to
    // limits, those of an effect pack unless the caller knows its package better.
    bool PushToDownload(QUrl const& address, QString const& folder, ArchiveType kind,
                        misc::ZipLimits const& limits = misc::ZipLimits::of(misc::ZipArchiveKind::EffectPack));
    void downloadUnpackAndSave();

    // A reply whose body grows (or is announced) beyond this many bytes is aborted and ends the run with 2; no byte
    // over it is written, so this bounds the disk space a download takes. Does nothing while a run is in progress,
    // or for a size below 1 or above 1 GiB.
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;

    // Redirects are then followed only to the same scheme, host and port as the address asked for, at most this
    // many per file; one beyond either ends the run with 2. Until this is called, redirects go wherever they lead
    // as long as they are no less safe (never https to http). Does nothing while a run is in progress or below 0.
    void setSameOriginRedirects(int maxRedirects);

    bool isRunning() const;
    double totalProgress() const;
    int lastError() const;

    // Drops all queued items; does nothing while a run is in progress.
    void clearTasks();

signals:
    void downloadingStarted();
    void downloadingProgressChanged(double progress);
    void oneFileDownloaded();
    void downloadingFinishedSuccessfully();
    void downloadingFinishedIncorrectly();
    void fileSaved();

public slots:
    void progressChanged(quint64 downloaded, quint64 total);
    void fileDownloaded();
    void fileFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    void startCurrentItem();
    void connectReply(QNetworkReply* reply);
    void dropItems();
    void finishIncorrectly(int code);
    void detach();
};

} // namespace core::network
