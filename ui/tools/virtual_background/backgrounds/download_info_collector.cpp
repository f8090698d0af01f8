/*
 * Mirrors the facade's list of downloadable backgrounds and passes its download signals on to the
 * matching records. Impl either fills the list at once or asks the facade to load it and waits for
 * the change signal. The start, progress and finish handlers look the record up by id and ignore
 * ids that are not listed. Each record keeps its own downloading flag, and that flag decides
 * whether progress is taken in and shown.
 */
#include "ui/tools/virtual_background/backgrounds/download_info_collector.h"

#include "core/facade/backgrounds.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"

#include <algorithm>

namespace ui::tools::virtual_background::backgrounds {

namespace {

MediaType mediaTypeOf(core::facade::DownloadableMediaType type)
{
    switch (type) {
    case core::facade::DownloadableMediaType::Image:
        return MediaType::Image;
    case core::facade::DownloadableMediaType::Video:
        return MediaType::Video;
    case core::facade::DownloadableMediaType::Unknown:
        break;
    }
    // Unknown types end up here. Unlike local files, such records are still listed, as nothing
    // below filters by media type.
    return MediaType::Unsupported;
}

// One offered background and, from its download's start to its end, that download's progress.
class DownloadInfo : public IDownloadInfo
{
public:
    explicit DownloadInfo(core::facade::DownloadableBackground const& record)
        : m_id(record.id), m_name(record.name), m_mediaType(mediaTypeOf(record.mediaType))
    {}

    QString id() const override { return m_id; }
    QString name() const override { return m_name; }
    MediaType mediaType() const override { return m_mediaType; }
    bool isDownloading() const override { return m_downloading; }
    // Reads as zero whenever no download is running.
    double progress() const override { return m_downloading ? m_progress : 0.0; }

    // The download of this record started (with its progress so far) or ended.
    void setDownloading(bool downloading, double progress)
    {
        // The progress is stored before the signal, so a receiver reads the right value. Started
        // at 0.3 and then again at 0.5, a record shows 0.5 but emits downloadingChanged just once.
        m_progress = downloading ? progress : 0.0;
        if (m_downloading == downloading)
            return;
        m_downloading = downloading;
        emit downloadingChanged();
    }
    void setProgress(double progress)
    {
        // Progress that arrives before the start or after the end is dropped. The start brings the
        // current value with it, so nothing is lost by that.
        if (!m_downloading)
            return;
        m_progress = progress;
        emit progressChanged();
    }

private:
    QString const m_id;
    QString const m_name;
    MediaType const m_mediaType;
    bool m_downloading = false;
    double m_progress = 0.0;
};

} // namespace

class DownloadInfoCollector::Impl : public QObject
{
public:
    Impl(DownloadInfoCollector* owner, core::facade::Backgrounds* backgrounds)
        : m_owner(owner), m_backgrounds(backgrounds)
    {
        // Without a facade the list stays empty and no handler is ever connected.
        if (!m_backgrounds)
            return;
        // Connected before loadDownloadable() is called below, so the answer to that request
        // cannot be missed.
        connect(m_backgrounds, &core::facade::Backgrounds::downloadableListChanged, this,
                &Impl::onExplorerInfoListChanged);
        // A list that is already loaded would bring no signal of its own, so it is read directly.
        // The listChanged emitted by this call has no receivers yet, as the collector is still
        // being constructed.
        if (m_backgrounds->downloadableStatus() == core::facade::DownloadableListStatus::Loaded)
            onExplorerInfoListChanged();
        else
            m_backgrounds->loadDownloadable();
        connect(m_backgrounds, &core::facade::Backgrounds::downloadStarted, this, &Impl::onDownloadingStarted);
        connect(m_backgrounds, &core::facade::Backgrounds::downloadProgressChanged, this, &Impl::onProgress);
        connect(m_backgrounds, &core::facade::Backgrounds::downloadFinished, this, &Impl::onFinished);
    }

    std::list<std::shared_ptr<IDownloadInfo>> infoList() const
    {
        // Copies the pointers into a list of the interface type; the caller's list is not affected
        // by a later rebuild.
        return std::list<std::shared_ptr<IDownloadInfo>>(m_infos.begin(), m_infos.end());
    }

private:
    void onExplorerInfoListChanged()
    {
        // Holders of old records can go on using them, but those records get no more updates,
        // because the handlers search this list alone.
        m_infos.clear();
        for (core::facade::DownloadableBackground const& record : m_backgrounds->downloadableBackgrounds())
            m_infos.push_back(std::make_shared<DownloadInfo>(record));
        // Emitted when the new list is complete, so a receiver can call infoList() straight away.
        emit m_owner->listChanged();
    }

    // Of records with the same id, the first is the one that shows the download.
    std::shared_ptr<DownloadInfo> recordOf(QString const& id) const
    {
        auto const found = std::find_if(m_infos.begin(), m_infos.end(),
                                        [&](std::shared_ptr<DownloadInfo> const& info) { return info->id() == id; });
        // Null for an id that is not in the list, which the handlers take as nothing to do.
        return found == m_infos.end() ? nullptr : *found;
    }

    void onDownloadingStarted(QString const& id)
    {
        // A download that ended before its start was heard of shows nothing.
        if (std::shared_ptr<DownloadInfo> const info = recordOf(id); info && m_backgrounds->isDownloading(id))
            info->setDownloading(true, m_backgrounds->downloadProgress(id));
    }

    void onProgress(QString const& id, double progress)
    {
        if (std::shared_ptr<DownloadInfo> const info = recordOf(id))
            info->setProgress(progress);
    }

    void onFinished(QString const& id)
    {
        // Puts the progress back to zero and emits downloadingChanged if the record was showing a
        // download.
        if (std::shared_ptr<DownloadInfo> const info = recordOf(id))
            info->setDownloading(false, 0.0);
    }

    DownloadInfoCollector* const m_owner;
    core::facade::Backgrounds* const m_backgrounds;
    // Kept in the order the facade gives, which a map by id would lose.
    std::list<std::shared_ptr<DownloadInfo>> m_infos;
};

DownloadInfoCollector::DownloadInfoCollector(core::facade::Backgrounds* backgrounds, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, backgrounds))
{}

DownloadInfoCollector::~DownloadInfoCollector() = default;

std::list<std::shared_ptr<IDownloadInfo>> DownloadInfoCollector::infoList() const
{
    return d->infoList();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_download_info_collector.cpp"
