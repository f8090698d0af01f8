/*
 * Ties a download entry to its thumbnail widget in both directions. Binding an entry drops the
 * connections of the previous one, subscribes to the new entry and its download record, and pushes
 * their current state into the widget once. After that, queued signals lead to the update slots,
 * which read the state afresh, and clicks travel back to the controller with the bound entry.
 */
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail_presenter.h"

#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_controller.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

namespace ui::tools::virtual_background::backgrounds {

DownloadItemThumbnailPresenter::DownloadItemThumbnailPresenter(std::shared_ptr<IListController> controller)
    : m_controller(std::move(controller)), m_thumbnail(new DownloadItemThumbnail())
{
    setWidget(m_thumbnail);
    // The click is queued as well, so the controller runs after the widget has finished its mouse
    // handling. The binding may be gone by then, hence the test of m_item inside.
    connect(
        m_thumbnail, &DownloadItemThumbnail::clicked, this,
        [this] {
            if (m_item && m_controller)
                m_controller->clicked(m_item);
        },
        Qt::QueuedConnection);
}

DownloadItemThumbnailPresenter::~DownloadItemThumbnailPresenter() = default;

bool DownloadItemThumbnailPresenter::setItem(std::shared_ptr<IListItem> const& item)
{
    // After unbind() m_item is empty, so giving the same entry again does not stop here and binds
    // it anew.
    if (item == m_item)
        return true;
    if (!item || item->type() != ItemType::Download)
        return false;
    // Has to come before the two members are replaced, because unbind() finds the old senders
    // through them.
    unbind();
    m_item = item;
    m_info = m_item->downloadInfo();

    connect(m_item.get(), &IListItem::thumbnailChanged, this, &DownloadItemThumbnailPresenter::updateThumbnail,
            Qt::QueuedConnection);
    updateThumbnail();
    if (m_info) {
        connect(m_info.get(), &IDownloadInfo::downloadingChanged, this,
                &DownloadItemThumbnailPresenter::updateDownloadingState, Qt::QueuedConnection);
        connect(m_info.get(), &IDownloadInfo::progressChanged, this, &DownloadItemThumbnailPresenter::updateProgress,
                Qt::QueuedConnection);
    }
    // Runs without a record as well, and then clears the download state the previous entry left in
    // the reused widget.
    updateDownloadingState();
    updateProgress();
    // An entry's type is fixed when it is made; should one change all the same, it is let go, so that the view
    // given it again makes the thumbnail of its new type instead of keeping this one.
    connect(m_item.get(), &IListItem::contentTypeChanged, this, &DownloadItemThumbnailPresenter::unbind);
    bool const video = m_info && m_info->mediaType() == MediaType::Video;
    if (m_thumbnail)
        m_thumbnail->setTypeIcon(video ? QStringLiteral("tools/virtual_background/type_video") : QString());
    return true;
}

void DownloadItemThumbnailPresenter::unbind()
{
    if (m_item)
        disconnect(m_item.get(), nullptr, this, nullptr);
    if (m_info)
        disconnect(m_info.get(), nullptr, this, nullptr);
    // The entry may be emitting: if this was its last holder, it goes only after the emission is over.
    if (m_item)
        QMetaObject::invokeMethod(
            this, [kept = m_item] { static_cast<void>(kept); }, Qt::QueuedConnection);
    m_item.reset();
    m_info.reset();
}

std::shared_ptr<IListItem> DownloadItemThumbnailPresenter::item() const
{
    return m_item;
}

DownloadItemThumbnail* DownloadItemThumbnailPresenter::thumbnail() const
{
    return m_thumbnail.data();
}

// A call queued before unbind() can still arrive after it, so the slot takes the entry from m_item
// at that moment and does nothing when there is none.
void DownloadItemThumbnailPresenter::updateThumbnail()
{
    if (m_item && m_thumbnail)
        m_thumbnail->setThumbnail(m_item->thumbnail());
}

void DownloadItemThumbnailPresenter::updateDownloadingState()
{
    if (m_thumbnail)
        m_thumbnail->setDownloading(m_info && m_info->isDownloading());
}

void DownloadItemThumbnailPresenter::updateProgress()
{
    if (m_thumbnail)
        m_thumbnail->setProgress(m_info ? m_info->progress() : 0.0);
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_download_item_thumbnail_presenter.cpp"
