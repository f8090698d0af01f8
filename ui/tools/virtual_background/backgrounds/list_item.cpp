/*
 * Wraps one record, a background or a download, behind the common entry interface and adds the
 * thumbnail and the selected mark. The constructor used decides which record is set, and the type
 * is derived from that instead of being stored.
 */
#include "ui/tools/virtual_background/backgrounds/list_item.h"

#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"

#include <utility>

namespace ui::tools::virtual_background::backgrounds {

ListItem::ListItem(std::shared_ptr<IBackgroundInfo> background) : m_background(std::move(background)) {}

ListItem::ListItem(std::shared_ptr<IDownloadInfo> download) : m_download(std::move(download)) {}

ListItem::~ListItem() = default;

ItemType ListItem::type() const
{
    // With neither record set the answer is Download, so downloadInfo() can be empty even for that
    // type.
    return m_background ? ItemType::Background : ItemType::Download;
}

std::shared_ptr<IBackgroundInfo> ListItem::backgroundInfo() const
{
    return m_background;
}

std::shared_ptr<IDownloadInfo> ListItem::downloadInfo() const
{
    return m_download;
}

QString ListItem::name() const
{
    // Read from the record on each call, so a renamed background shows its new name with no update
    // here.
    if (m_background)
        return m_background->name();
    if (m_download)
        return m_download->name();
    return QString();
}

QPixmap ListItem::thumbnail() const
{
    return m_thumbnail;
}

bool ListItem::isSelected() const
{
    return m_selected;
}

void ListItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectionChanged();
}

void ListItem::setThumbnail(QPixmap const& thumbnail)
{
    m_thumbnail = thumbnail;
    emit thumbnailChanged();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_item.cpp"
