#pragma once

#include <QObject>
#include <QString>

#include <list>
#include <mutex>

namespace core::network::web::api {
class Client;
} // namespace core::network::web::api

namespace core::video::virtual_background {

// Kind of a downloadable background, from the service's "type" text ("image" or "video", case-sensitive).
enum class DownloadableType : int
{
    Image = 1,
    Video = 2,
    Unknown = 3,
};

DownloadableType downloadableTypeFromString(QString const& text);

// One background the web service offers. The values are the service's, as sent: whoever makes a path of one
// makes it safe first. A lookup that finds nothing gives the default record (empty strings, type 3).
struct DownloadInfo
{
    QString id;
    QString name;
    QString thumbnailUrl;
    QString url;
    DownloadableType type = DownloadableType::Unknown;

    bool isValid() const { return type != DownloadableType::Unknown && !id.isEmpty() && !url.isEmpty(); }
};

// The backgrounds the web service offers, asked for with "get_vb_backgrounds" and kept in memory only.
//
// Threads: loadAsync, onCommandFinished and the signals belong to the thread the object lives on (the UI
// thread); infoList and info may be called from any thread (the thumbnail worker reads them), so the list is
// guarded by a mutex, held only to copy or replace it.
class DownloadableBackgroundsExplorer : public QObject
{
    Q_OBJECT

public:
    enum class Status : int
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
    };

    // The client is not owned and must outlive the requests this object sends.
    explicit DownloadableBackgroundsExplorer(core::network::web::api::Client* client, QObject* parent = nullptr);

    // Sends a request for the list; a refused one leaves the status as it was.
    void loadAsync();
    Status status() const;
    std::list<DownloadInfo> infoList() const;
    // The first entry with the id, or the default record.
    DownloadInfo info(QString const& id) const;
    void setStatus(Status status);

signals:
    void infoListChnaged();
    void statusChanged();

public slots:
    void onCommandFinished();

private:
    Status m_status = Status::NotLoaded;
    bool m_received = false;
    mutable std::mutex m_listMutex;
    std::list<DownloadInfo> m_list;
    core::network::web::api::Client* m_client;
};

} // namespace core::video::virtual_background
