/*
 * Merges the local backgrounds and the offered downloads into one list of entries. Two collectors
 * report changes in the records; Impl keeps a separate entry list for each and emits the owner's
 * listChanged() after updating it. Duplicates stay in the stored lists and are filtered when the
 * merged list is asked for. An entry gets its thumbnail when it is made, and a record without one
 * is not listed.
 */
#include "ui/tools/virtual_background/backgrounds/list_item_collector.h"

#include "core/facade/backgrounds.h"
#include "core/facade/facades.h"
#include "ui/tools/virtual_background/backgrounds/background_info_collector.h"
#include "ui/tools/virtual_background/backgrounds/download_info_collector.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/list_item.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace ui::tools::virtual_background::backgrounds {

namespace {

// Keeps an entry's thumbnail for as long as the entry lives (as its child) and hands each picture to it.
class ThumbnailHolder : public QObject
{
public:
    // The entry is the parent, so the holder, its thumbnail reference and the connection end with
    // it. The lambda takes a raw pointer because a shared one would keep the entry alive through
    // its own child.
    ThumbnailHolder(std::shared_ptr<core::facade::BackgroundThumbnail> thumbnail, ListItem* item)
        : QObject(item), m_thumbnail(std::move(thumbnail))
    {
        connect(m_thumbnail.get(), &core::facade::BackgroundThumbnail::pixmapChanged, this,
                [this, item] { item->setThumbnail(m_thumbnail->pixmap()); });
    }

private:
    std::shared_ptr<core::facade::BackgroundThumbnail> const m_thumbnail;
};

} // namespace

class ListItemCollector::Impl : public QObject
{
public:
    Impl(ListItemCollector* owner, core::facade::Facades* facades, QSize thumbnailSize)
        : m_owner(owner), m_backgrounds(facades ? &facades->backgrounds() : nullptr), m_backgroundInfos(m_backgrounds),
          m_downloadInfos(m_backgrounds), m_thumbnailSize(thumbnailSize)
    {
        connect(&m_backgroundInfos, &BackgroundInfoCollector::backgroundAdded, this, &Impl::addBackground);
        connect(&m_backgroundInfos, &BackgroundInfoCollector::backgroundRemoved, this, &Impl::removeBackground);
        // These calls emit listChanged() while the owner is still being constructed, so no user of
        // it can have connected yet; the first list has to be fetched with itemList().
        for (std::shared_ptr<IBackgroundInfo> const& info : m_backgroundInfos.infoList())
            addBackground(info);
        connect(&m_downloadInfos, &DownloadInfoCollector::listChanged, this, &Impl::updateDownloadInfo);
        updateDownloadInfo();
    }

    ListItems itemList() const
    {
        ListItems list(m_backgroundItems.begin(), m_backgroundItems.end());
        QSet<QString> local;
        for (std::shared_ptr<ListItem> const& item : m_backgroundItems)
            local.insert(item->backgroundInfo()->id());
        // A local background takes the place of the offer with the same id: local a and b with
        // offers b and c give a, b, c. When local b is removed, its offer shows again without a
        // rebuild, if it is still stored.
        for (std::shared_ptr<ListItem> const& item : m_downloadItems) {
            if (!local.contains(item->downloadInfo()->id()))
                list.push_back(item);
        }
        return list;
    }

private:
    void addBackground(std::shared_ptr<IBackgroundInfo> const& info)
    {
        auto item = std::make_shared<ListItem>(info);
        if (!attachThumbnail(item, info->id()))
            return;
        m_backgroundItems.push_back(std::move(item));
        emit m_owner->listChanged();
    }

    void removeBackground(std::shared_ptr<IBackgroundInfo> const& info)
    {
        // Matched by the record object, not by id. Nothing is found for a background that
        // addBackground() left out, and listChanged() is emitted all the same.
        auto const found =
            std::find_if(m_backgroundItems.begin(), m_backgroundItems.end(),
                         [&](std::shared_ptr<ListItem> const& item) { return item->backgroundInfo() == info; });
        if (found != m_backgroundItems.end())
            m_backgroundItems.erase(found);
        emit m_owner->listChanged();
    }

    void updateDownloadInfo()
    {
        // The download entries are all made anew, also for offers that were there before, so
        // entries kept from an earlier list are no longer part of this one and the new ones start
        // unselected.
        m_downloadItems.clear();
        for (std::shared_ptr<IDownloadInfo> const& info : m_downloadInfos.infoList()) {
            auto item = std::make_shared<ListItem>(info);
            if (attachThumbnail(item, info->id()))
                m_downloadItems.push_back(std::move(item));
        }
        emit m_owner->listChanged();
    }

    bool attachThumbnail(std::shared_ptr<ListItem> const& item, QString const& id)
    {
        if (!m_backgrounds)
            return false;
        std::shared_ptr<core::facade::BackgroundThumbnail> const thumbnail =
            m_backgrounds->thumbnail(id, m_thumbnailSize);
        if (!thumbnail)
            return false;
        // The entry owns the holder through the parent link. The holder passes on later pictures,
        // so the present one is set by hand next.
        new ThumbnailHolder(thumbnail, item.get());
        item->setThumbnail(thumbnail->pixmap());
        return true;
    }

    ListItemCollector* const m_owner;
    // Declared before the two collectors because their initialisers use it.
    core::facade::Backgrounds* const m_backgrounds;
    BackgroundInfoCollector m_backgroundInfos;
    DownloadInfoCollector m_downloadInfos;
    QSize const m_thumbnailSize;
    std::list<std::shared_ptr<ListItem>> m_backgroundItems;
    std::list<std::shared_ptr<ListItem>> m_downloadItems;
};

ListItemCollector::ListItemCollector(core::facade::Facades* facades, QSize thumbnailSize, QObject* parent)
    : QObject(parent)
{
    d = std::make_unique<Impl>(this, facades, thumbnailSize);
}

ListItemCollector::~ListItemCollector() = default;

ListItems ListItemCollector::itemList() const
{
    return d->itemList();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_item_collector.cpp"
